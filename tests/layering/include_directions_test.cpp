// The folders of src/ form a ladder: each folder includes headers only of the folders below it, so
// no two subsystems depend on each other and nothing depends on the program's assembly (app/).

#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// The folders each folder may include besides itself.
const QHash<QString, QSet<QString>>& allowedDirections() {
    static const QHash<QString, QSet<QString>> allowed = {
        {"data", {}},
        {"platform", {"data"}},
        {"print", {"data", "platform"}},
        {"sheet", {"data", "platform", "print"}},
        {"catalogue", {"sheet", "print", "data", "platform"}},
        {"waybill", {"sheet", "print", "data", "platform"}},
        {"cash", {"sheet", "print", "data", "platform"}},
        {"pricing", {"sheet", "print", "data", "platform", "catalogue"}},
        {"points", {"sheet", "cash", "print", "data", "platform"}},
        {"app", {"data", "platform", "print", "sheet", "catalogue", "waybill", "cash", "pricing", "points"}},
        {"main.cpp",
         {"app", "data", "platform", "print", "sheet", "catalogue", "waybill", "cash", "pricing", "points"}},
    };
    return allowed;
}

// The include lines of `source` (a file's text) that break the directions for a file at `path`
// (relative to src/), as "path: included header". A folder the directions do not know is a
// violation of its own: a new folder has to be placed on the ladder.
QStringList violations(const QString& path, const QString& source) {
    const QString folder = path.section(u'/', 0, 0);
    const auto found = allowedDirections().constFind(folder);
    if (found == allowedDirections().constEnd())
        return {path + ": folder \"" + folder + "\" has no place in the directions"};
    static const QRegularExpression include(QStringLiteral(R"(^\s*#\s*include\s*[<"]([^">]+)[">])"),
                                            QRegularExpression::MultilineOption);
    QStringList out;
    for (auto it = include.globalMatch(source); it.hasNext();) {
        const QString header = it.next().captured(1);
        if (!header.contains(u'/'))
            continue; // a library header or the window's generated form
        const QString target = header.section(u'/', 0, 0);
        if (target == folder || !allowedDirections().contains(target))
            continue; // its own folder, or not one of ours (<QtWidgets/QLabel>, <sodium/...>)
        if (!found->contains(target))
            out << path + ": " + header;
    }
    return out;
}

TEST(IncludeDirections, CheckerFindsIncludesAgainstTheLadder) {
    const struct {
        const char* path;
        const char* source;
        QStringList expected;
    } cases[] = {
        {"sheet/ui/Torg5.cpp", "#include \"cash/ui/Cash.h\"\n", {"sheet/ui/Torg5.cpp: cash/ui/Cash.h"}},
        {"sheet/new_day.h",
         "  #  include \"cash/cash.h\"\n#include \"data/errors.h\"\n",
         {"sheet/new_day.h: cash/cash.h"}},
        {"cash/cash.cpp", "#include \"app/info_base.h\"\n", {"cash/cash.cpp: app/info_base.h"}},
        {"catalogue/ui/SprEdit.cpp",
         "#include \"pricing/PrintPrice.h\"\n",
         {"catalogue/ui/SprEdit.cpp: pricing/PrintPrice.h"}},
        {"cash/ui/Cash.cpp", "#include \"waybill/waybill.h\"\n", {"cash/ui/Cash.cpp: waybill/waybill.h"}},
        {"data/codec.cpp", "#include \"platform/colors.h\"\n", {"data/codec.cpp: platform/colors.h"}},
        {"platform/grid_view.cpp", "#include \"print/canvas.h\"\n", {"platform/grid_view.cpp: print/canvas.h"}},
        {"print/ui/prev.cpp", "#include \"sheet/sheet_link.h\"\n", {"print/ui/prev.cpp: sheet/sheet_link.h"}},
        {"cash/cash.cpp", "#include \"points/publish.h\"\n", {"cash/cash.cpp: points/publish.h"}},
        {"points/publish.cpp", "#include \"app/info_base.h\"\n", {"points/publish.cpp: app/info_base.h"}},
        {"gadgets/x.cpp", "", {"gadgets/x.cpp: folder \"gadgets\" has no place in the directions"}},
        // Allowed.
        {"pricing/PrintPrice.cpp", "#include \"catalogue/catalogue_table.h\"\n#include \"sheet/sheet_link.h\"\n", {}},
        {"app/ui/entry.cpp", "#include \"sheet/ui/Torg5.h\"\n#include \"cash/ui/Cash.h\"\n", {}},
        {"main.cpp", "#include \"app/ui/entry.h\"\n", {}},
        {"sheet/ui/Torg5.cpp",
         "#include \"ui_Torg5.h\"\n#include <QtWidgets/QLabel>\n#include \"sheet/recount.h\"\n",
         {}},
        {"sheet/recount.cpp", "// #include \"cash/cash.h\" was here\n", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(violations(QString::fromUtf8(c.path), QString::fromUtf8(c.source)), c.expected) << c.path;
}

TEST(IncludeDirections, NoFileOfTheProgramIncludesAHigherFolder) {
    const QString src = QStringLiteral(TORGAL_SOURCE_DIR "/src/");
    QStringList found;
    int files = 0;
    for (QDirIterator it(src, {"*.h", "*.cpp"}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString file = it.next();
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
        found << violations(file.mid(src.size()), QString::fromUtf8(f.readAll()));
        ++files;
    }
    EXPECT_GT(files, 0) << "the sources were not found under " << src.toStdString();
    EXPECT_TRUE(found.isEmpty()) << found.join(u'\n').toStdString();
}

} // namespace
