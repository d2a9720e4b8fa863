#pragma once
// Writes small Paradox tables with pxlib for the import tests: field names and texts are stored
// in Windows-1251, as the old program's sellers' tables hold them.

#include "data/codec.h"

#include <QFile>
#include <QString>
#include <QVariant>
#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

extern "C" {
#include <paradox.h>
}

namespace torgal::test {

struct PxFieldSpec {
    QString name;
    char type; // pxfAlpha, pxfLong, pxfShort, pxfNumber, pxfCurrency ...
    int length;
};

// One record: a QString for alpha fields, a number for the others, an invalid QVariant for NULL.
inline void writePdx(const QString& path, const std::vector<PxFieldSpec>& specs,
                     const std::vector<std::vector<QVariant>>& records) {
    static std::once_flag booted;
    std::call_once(booted, [] { PX_boot(); });
    pxdoc_t* doc = PX_new();
    ASSERT_NE(doc, nullptr);
    // pxlib frees the definitions itself: they come from its allocator.
    auto* fields = static_cast<pxfield_t*>(doc->malloc(doc, specs.size() * sizeof(pxfield_t), "fixture"));
    for (size_t i = 0; i < specs.size(); ++i) {
        const QByteArray name = cp1251::encode(specs[i].name);
        fields[i].px_fname = PX_strdup(doc, name.constData());
        fields[i].px_ftype = specs[i].type;
        fields[i].px_flen = specs[i].length;
        fields[i].px_fdc = 0;
    }
    ASSERT_EQ(PX_create_file(doc, fields, int(specs.size()), QFile::encodeName(path).constData(), pxfFileTypNonIndexDB),
              0);
    PX_set_value(doc, "codepage", 1251);
    std::vector<char> data(size_t(PX_get_recordsize(doc)));
    for (const auto& record : records) {
        std::memset(data.data(), 0, data.size());
        int offset = 0;
        for (size_t i = 0; i < specs.size(); ++i) {
            char* p = data.data() + offset;
            const QVariant v = i < record.size() ? record[i] : QVariant();
            if (v.isValid()) {
                switch (specs[i].type) {
                case pxfAlpha: {
                    QByteArray text = cp1251::encode(v.toString());
                    PX_put_data_alpha(doc, p, specs[i].length, text.data());
                    break;
                }
                case pxfShort:
                    PX_put_data_short(doc, p, specs[i].length, short(v.toInt()));
                    break;
                case pxfLong:
                    PX_put_data_long(doc, p, specs[i].length, v.toInt());
                    break;
                default:
                    PX_put_data_double(doc, p, specs[i].length, v.toDouble());
                }
            }
            offset += specs[i].length;
        }
        ASSERT_GE(PX_put_record(doc, data.data()), 0);
    }
    PX_close(doc);
    PX_delete(doc);
}

} // namespace torgal::test
