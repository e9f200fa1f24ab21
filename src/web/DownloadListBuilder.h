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
// "." or the address has no path.
QString AddressExtension(const QString& address);

// A file name from a page's text made safe to use inside the download
// folder: / \ : * ? " < > |, control characters and leading dots removed.
// Empty when nothing is left.
QString CleanFileName(const QString& name);

// The name a page's file is saved under, as the download folder and the
// save dialog get it: the page's name cleaned (CleanFileName), each ","
// full width as the list writes it, and cut at its end so that the longest
// name made of it still fits the file system: segment NN of a set of
// `count` with the extension, as it arrives ("name_NN.ext_mipo"). A single
// file (count 1) keeps the same room, so a page saved either way takes the
// same name. Empty when nothing is left.
QString SaveName(const QString& pageName, const QString& extension, int count);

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

// Every segment of a set of count files is on disk.
bool AllSegmentsExist(const QString& firstTarget, int count);

// The list of one file: address, target, flag, no trailing ",". The flag is
// "0", or the replace flag when the user agreed in the save dialog to
// replace a file at the target (the queue otherwise keeps an existing file).
QString SingleFileList(const QString& address, const QString& target, bool replaceExisting = false);
// The list of a segment set: one triple a segment, each followed by ",".
QString SegmentSetList(const QStringList& addresses, const QString& firstTarget);

} // namespace mipo::web
