/*
 * Maps the error a Qt file device last recorded to a short phrase that the program's messages
 * embed after a failed file read, write or replace.
 */
#include "collections/ErrorText.h"

#include <QFileDevice>

namespace mipo::collections {

QString fileErrorText(const QFileDevice& file)
{
    switch (file.error()) {
    // A transfer that came up short while Qt recorded no error is reported as the file ending
    // early.
    case QFileDevice::NoError: return QStringLiteral("文件提前结束");
    case QFileDevice::ReadError: return QStringLiteral("读取出错");
    case QFileDevice::WriteError: return QStringLiteral("写入出错，磁盘可能已满");
    case QFileDevice::OpenError: return QStringLiteral("无法打开");
    case QFileDevice::PermissionsError: return QStringLiteral("没有访问权限");
    case QFileDevice::PositionError: return QStringLiteral("无法定位");
    case QFileDevice::ResizeError: return QStringLiteral("无法改变文件大小");
    case QFileDevice::RemoveError:
    case QFileDevice::RenameError:
    case QFileDevice::CopyError: return QStringLiteral("无法替换文件");
    default: return QStringLiteral("文件出错");
    }
}

} // namespace mipo::collections
