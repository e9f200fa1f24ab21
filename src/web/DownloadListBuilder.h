#pragma once

// The widget-free steps of the download button: the file type of an
// address, the name and default path of the file, the existence test of a
// segment set, and the download list handed to the queue.

#include <QString>
#include <QStringList>

namespace mipo::web {

// The save dialog's filter: every file type, in the order of their indexes.
QString SaveFilter();

// 1 flv, 2 f4v, 3 mp4, 4 swf, 5 rar, 6 anything else (none included).
int FileTypeIndex(const QString& extension);

// The extension of the file an address names: the text after the last "."
// of the last segment of its path (query and fragment left out), in lower
// case, spaces trimmed, CR and LF removed. Empty when that segment has no
// "." or the address has no path, and when the text is no extension a file
// can carry: longer than MaxExtensionBytes, or holding a character that
// CleanFileName leaves out.
QString AddressExtension(const QString& address);
inline constexpr qsizetype MaxExtensionBytes = 16;

// The name of the file an address names, without its extension: the last
// segment of its path (query and fragment left out) up to its last ".",
// percent escapes decoded (UTF-8, or code page 936 when they are no UTF-8).
// Empty when the address has no path.
QString AddressFileName(const QString& address);

// A file name from a page's text made safe to use inside the download
// folder: / \ : * ? " < > |, control characters and leading dots removed.
// Empty when nothing is left.
QString CleanFileName(const QString& name);

// The name the file at `address` is saved under, as the download folder
// and the save dialog get it: the page's name cleaned (CleanFileName), each
// "," full width as the list writes it, and cut at its end on a whole
// character so that the longest name made of it still fits the file system
// as the file arrives: "name.ext_mipo" for a single file (count 1),
// "name_NN.ext_mipo" for segment NN of a set of `count`. When nothing of the
// page's name is left (a title of "..", of spaces), the address's own file
// name stands in for it the same way, and without one the untitled name of
// the file's type. Never empty.
QString SaveName(const QString& pageName, const QString& address, int count);

// The name of a file of this type whose page and address name nothing:
// "未命名视频", "未命名游戏", "未命名压缩文件" or "未命名文件".
QString UntitledName(const QString& extension);

// Every file of the download at `target` fits the file system as it arrives
// (its name followed by "_mipo"): the file itself, or for a set of `count`
// segments (count above 1) whose segment 01 is `target`, the last segment.
bool FitsWhileArriving(const QString& target, int count);

// What the save dialog offers: the name, with the extension added for the
// types outside the table (index 6) that have one.
QString DefaultName(const QString& name, const QString& extension);

// folder/name.extension (name alone without an extension).
QString DefaultPath(const QString& folder, const QString& name, const QString& extension);

// The path the save dialog answered, with "." and the address's extension
// added when its file name has no extension (the dialog adds none under
// "所有文件"): a video saved as "name_01" would neither play from the library
// nor join.
QString ChosenTarget(const QString& chosen, const QString& extension);

// Path of segment index (from 1) of the set whose segment 01 is firstTarget,
// named as SegmentName names a set: "…/ab.flv" and "…/ab_01.flv" both give
// "…/ab_01.flv", "…/ab_02.flv" and so on.
QString SegmentTarget(const QString& firstTarget, int index);

// Every segment of a set of count files is on disk: a regular file (or a link to one) at each name.
bool AllSegmentsExist(const QString& firstTarget, int count);

// The list of one file: address, target, flag, no trailing ",". The flag is
// "0", or the replace flag when the user agreed in the save dialog to
// replace a file at the target (the queue otherwise keeps an existing file).
QString SingleFileList(const QString& address, const QString& target, bool replaceExisting = false);
// The list of a segment set: one triple a segment, each followed by ",".
QString SegmentSetList(const QStringList& addresses, const QString& firstTarget);

} // namespace mipo::web
