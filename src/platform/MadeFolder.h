#pragma once

#include "platform/NamedText.h"
#include "platform/WrittenFile.h"

#include <QString>

namespace mipo::platform {

// Why a folder could not be made: the cause, in the words of a file not
// written, and the path where it stands (the folder itself, or one on the
// way to it: a file, a FIFO or a link to nothing where a folder should be).
struct FolderFailure {
    WriteFailure failure;
    QString where;
    bool failed() const { return failure.failed(); }
};

// Makes the folder at an absolute path, with every missing folder on the
// way (a folder there already, or a link to one, is taken as it is). Nothing
// that stands where a folder should be is replaced or opened.
FolderFailure makeFolder(const QString& path);

// "无法创建文件夹 <path>（这个名称已经被占用）", or with what stands on the
// way, "无法创建文件夹 <path>（<where>：这不是普通文件）": `before` names
// what the folder is, after the verb ("文件夹 ", "“下载保存目录”：").
NamedText folderNotMade(const QString& before, const QString& path, const FolderFailure& failure);

} // namespace mipo::platform
