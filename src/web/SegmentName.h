#pragma once

#include <QString>
#include <optional>

namespace mipo::web {

// How the segments of one video are named on disk, and how the joiner finds
// them again: segment i of a set is base_NN.ext, NN two digits up to 99 and
// three from 100 on. The downloader writes these names; the joiner reads them
// back to decide which files make up one video.
namespace SegmentName {

// Base and extension taken from the path chosen for segment 01: the extension
// is the text after the last "." of its file name (none without one); the
// base is the path less the extension and its ".", and less the "_NN" at its
// end when it has one, so that a set saved as "ab" or "ab_01" is ab_01,
// ab_02 ... in the folder of the path.
struct SetName {
    QString base;
    QString ext;
};
SetName fromFirstSegment(const QString& firstSegmentPath);

// "01" to "09", "10" to "99", then "100" and up.
QString number(int index);

// base_NN.ext for segment index (from 1); base_NN without an extension.
QString segmentPath(const SetName& set, int index);

// The joined file of a set: base.ext (base without an extension), beside its segments.
QString mergedTarget(const SetName& set);

// The joiner's test: a path is a segment when its file name (after the last
// "/" or "\") has a "." and its text before the last "." ends in "_" and two
// ASCII digits. Gives the merged target (the path without those three
// characters) with the extension as given, or nothing. Segments numbered 100
// and above are not recognised.
std::optional<QString> recognise(const QString& path);

} // namespace SegmentName
} // namespace mipo::web
