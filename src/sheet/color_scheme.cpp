/*
 * Builds, reads and writes the eight colour pairs; entry i uses the background and font keys of
 * settings::service::Scheme[i]. defaults and read fill the entries in index order. write instead
 * walks WriteOrder and looks up each key by name, so the order of keys in the file does not depend
 * on entry order.
 */
#include "sheet/color_scheme.h"

#include "data/settings.h"

namespace torgal {

namespace svc = settings::service;

ColorScheme ColorScheme::defaults() {
    ColorScheme s;
    // Each pair takes the declared defaults of its two keys.
    for (std::size_t i = 0; i < s.entries.size(); ++i)
        s.entries[i] = {svc::Scheme[i].background.def, svc::Scheme[i].font.def};
    return s;
}

QStringList ColorScheme::entryTexts() {
    return {
        QStringLiteral("Поле 'Сумма'"),      QStringLiteral("Поле 'Цена'"),    QStringLiteral("Поле 'Наименование'"),
        QStringLiteral("Поле 'Реализация'"), QStringLiteral("Поле 'Кол-во'"),  QStringLiteral("Выделенная строка"),
        QStringLiteral("Текущая ячейка"),    QStringLiteral("Строка 'Итого'"),
    };
}

ColorScheme ColorScheme::read(const IniFile& programIni) {
    ColorScheme s;
    for (std::size_t i = 0; i < s.entries.size(); ++i)
        s.entries[i] = {settings::read(programIni, svc::Scheme[i].background),
                        settings::read(programIni, svc::Scheme[i].font)};
    return s;
}

void ColorScheme::write(IniFile& programIni) const {
    // The value behind each key of the write order.
    auto valueOf = [this](const settings::ColorKey& key) -> WinColor {
        // Each key name is matched against both the background and the font key of every entry;
        // the first match wins.
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (svc::Scheme[i].background.name.keyName() == key.name.keyName())
                return entries[i].background;
            if (svc::Scheme[i].font.name.keyName() == key.name.keyName())
                return entries[i].font;
        }
        return key.def; // every key of the write order is in the scheme
    };
    // All sixteen keys go through one batch and reach the file only at commit.
    IniFile::Batch batch = programIni.batch();
    for (const settings::ColorKey& key : svc::WriteOrder)
        settings::write(batch, key, valueOf(key));
    batch.commit();
}

} // namespace torgal
