#pragma once
// INI files ("Torg.ini") with the behaviour of the Windows profile-file service:
// - Windows-1251 text, CR LF line ends (LF-only files are read, and keep LF on the lines we add);
// - section and key names matched without regard to case (Cyrillic included); the first
//   section and the first key of a name win when a file repeats one;
// - key and value are trimmed of blanks around "="; a line beginning with ";" is a comment;
// - every read opens, reads and closes the file (nothing is cached between calls);
// - a write re-reads the file and changes only what it must: an existing key's line is rewritten
//   as "Key=Value" (the file's spelling of the key), a new key is added after the last key line of
//   its section, a new section is added at the end of the file; every other byte stays as it was;
// - a new section is preceded by one blank line unless the file is empty or already ends with a
//   blank line, so files stay readable ("...\r\n\r\n[Section]\r\nKey=Value\r\n");
// - a write replaces the file atomically (temporary file in the same folder, fsync, rename); the
//   file is created on the first write, its folder must exist; failures throw FileError.
// Values are written as given, except that line breaks inside a value become blanks (a line break
// would end the line). Surrounding quotes are kept, so a value reads back exactly as written.

#include <QDate>
#include <QList>
#include <QString>

namespace torgal {

// The typed writes shared by IniFile and IniFile::Batch.
class IniWriter {
public:
    virtual ~IniWriter() = default;
    virtual void writeString(const QString& section, const QString& key, const QString& value) = 0;

    void writeInteger(const QString& section, const QString& key, qint64 value);
    void writeBool(const QString& section, const QString& key, bool value);         // "1" / "0"
    void writeFloat(const QString& section, const QString& key, long double value); // general format
    void writeDate(const QString& section, const QString& key, const QDate& value); // dd.MM.yyyy
    void writeColor(const QString& section, const QString& key, qint32 value);      // signed decimal
};

class IniFile : public IniWriter {
public:
    // Longest text readString returns.
    static constexpr int kMaxValueLength = 2047;

    explicit IniFile(QString path);
    const QString& path() const { return path_; }

    // True when the file exists (the test of readers that look at a file only when it exists).
    bool exists() const;
    bool hasKey(const QString& section, const QString& key) const;

    // A missing file, section or key, or a file that cannot be read, gives the default.
    QString readString(const QString& section, const QString& key, const QString& defaultValue = {}) const;
    // A text that is not a whole number in the signed 32-bit range gives the default.
    int readInteger(const QString& section, const QString& key, int defaultValue) const;
    // An integer read: 0 is false, any other number true.
    bool readBool(const QString& section, const QString& key, bool defaultValue) const;
    long double readFloat(const QString& section, const QString& key, long double defaultValue) const;
    QDate readDate(const QString& section, const QString& key, const QDate& defaultValue) const;
    qint32 readColor(const QString& section, const QString& key, qint32 defaultValue) const;

    // One write: reads the file, changes one line, replaces the file. Throws FileError.
    void writeString(const QString& section, const QString& key, const QString& value) override;
    using IniWriter::writeBool;
    using IniWriter::writeColor;
    using IniWriter::writeDate;
    using IniWriter::writeFloat;
    using IniWriter::writeInteger;

    // Several writes saved at once (windows that store many keys together). commit() reads the
    // file, applies the writes in their order and replaces the file once: the result is the same
    // as that of the writes made one by one, new key lines in the order of the writes. Nothing is
    // written without commit(); a failing commit writes nothing and throws FileError.
    class Batch : public IniWriter {
    public:
        explicit Batch(const IniFile& file);
        void writeString(const QString& section, const QString& key, const QString& value) override;
        void commit();
        bool isEmpty() const { return writes_.isEmpty(); }

    private:
        struct Write {
            QString section, key, value;
        };
        QString path_;
        QList<Write> writes_;
    };
    Batch batch() const { return Batch(*this); }

private:
    QString path_;
};

} // namespace torgal
