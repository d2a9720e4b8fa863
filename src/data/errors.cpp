/*
 * Maps an errno value from a failed system call to the Russian reason text that file error
 * messages append. The common codes get fixed phrases, and any other code falls back to a numbered
 * text.
 */
#include "data/errors.h"

#include <cerrno>
#include <cstring>

namespace torgal {

QString systemErrorText(int err) {
    switch (err) {
    case ENOSPC:
        return QStringLiteral("на диске нет места");
    case EDQUOT:
        return QStringLiteral("превышена дисковая квота");
    // Codes that share one reason, such as EACCES with EPERM or EMFILE with ENFILE, fall through
    // to a single phrase.
    case EACCES:
    case EPERM:
        return QStringLiteral("нет прав доступа");
    case EROFS:
        return QStringLiteral("файловая система доступна только для чтения");
    case ENOENT:
        return QStringLiteral("файл или папка не существует");
    case ENOTDIR:
        return QStringLiteral("часть пути не является папкой");
    case EISDIR:
        return QStringLiteral("это папка, а не файл");
    case EEXIST:
        return QStringLiteral("файл уже существует");
    case EIO:
        return QStringLiteral("ошибка ввода-вывода");
    case ENAMETOOLONG:
        return QStringLiteral("слишком длинное имя файла");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("открыто слишком много файлов");
    case EBUSY:
        return QStringLiteral("файл занят");
    case EFBIG:
        return QStringLiteral("файл слишком велик");
    case ENOMEM:
        return QStringLiteral("недостаточно памяти");
    case ELOOP:
        return QStringLiteral("слишком много символических ссылок в пути");
    default:
        // An unlisted code keeps its number and the C library's own message, decoded with the
        // local 8-bit encoding, so even an unknown failure names its cause.
        return QStringLiteral("системная ошибка %1 (%2)").arg(err).arg(QString::fromLocal8Bit(std::strerror(err)));
    }
}

} // namespace torgal
