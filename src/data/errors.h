#pragma once
// The one exception family of the program. Every text is Russian and names the file or value
// at fault; the window layer shows it through the default error report (data/guarded.h).

#include <QString>
#include <stdexcept>

namespace torgal {

class Error : public std::runtime_error {
public:
    explicit Error(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}
    const QString& text() const noexcept { return text_; }

private:
    QString text_;
};

// A text that is not a number or a date where one is needed.
class ConversionError : public Error {
public:
    using Error::Error;
};

// A dBase table that is missing, broken or cannot be written.
class TableError : public Error {
public:
    using Error::Error;
};

// Any other file the program reads or writes (INI files, report files, HTML pages).
class FileError : public Error {
public:
    using Error::Error;
};

// The reason of a failed system call in Russian ("на диске нет места"), for every file message.
QString systemErrorText(int err);

} // namespace torgal
