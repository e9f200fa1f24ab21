#pragma once

#include <QString>

namespace mipo::platform {

// Work files that other users of the machine must neither read nor replace
// live in one folder per user under the system's temporary folder, created on
// demand with mode 0700. Every running program keeps its extracted items in
// a folder of its own inside it (RunFolder), since their names are fixed.
class TempFolders {
public:
    // The folder's path, created when missing. An existing folder is used only
    // when it is a real directory (not a link) owned by this user; its mode
    // is narrowed to 0700 if it had grown wider. On failure the result is
    // empty and *error (when given) says why.
    static QString privateFolder(QString* error = nullptr);

    // Without a session's runtime folder (XDG_RUNTIME_DIR, as on a bare X
    // server or in a root shell), the toolkit and the sound library each make
    // one of their own in the temporary folder and leave it there for good.
    // This names a folder inside privateFolder() in its place, before either
    // looks; a runtime folder the session gives is left as it is.
    static void provideRuntimeFolder();
};

} // namespace mipo::platform
