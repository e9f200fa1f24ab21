#include "collections/ErrorText.h"

#include <QFileDevice>
#include <cerrno>

namespace mipo::collections {

QString systemErrorText(int error)
{
    switch (error) {
    case EACCES:
    case EPERM: return QStringLiteral("没有访问权限");
    case ENOENT: return QStringLiteral("文件或文件夹不存在");
    case ENOTDIR: return QStringLiteral("路径中有一部分不是文件夹");
    case EISDIR: return QStringLiteral("这是一个文件夹");
    case ENOSPC:
    case EDQUOT: return QStringLiteral("磁盘空间不足");
    case EROFS: return QStringLiteral("磁盘是只读的");
    case EIO: return QStringLiteral("磁盘读写出错");
    case EFBIG: return QStringLiteral("文件太大");
    case ENAMETOOLONG: return QStringLiteral("文件名太长");
    case EMFILE:
    case ENFILE: return QStringLiteral("打开的文件太多");
    default: return QStringLiteral("系统错误 %1").arg(error);
    }
}

QString fileErrorText(const QFileDevice& file)
{
    switch (file.error()) {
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
