#pragma once
// TfmImport, "Импорт данных в справочник": fills the catalogue's working copy from a dBase,
// Paradox or CSV table. The seller opens a source, maps its fields to the catalogue's in seven
// drop-down fields (the grid below previews the mapping), chooses append or replace and imports;
// the window then closes with Accepted and its owner shows the catalogue editor, whose closing
// stores the catalogue in SPR. Made on first use and kept.

#include "catalogue/catalogue_import.h"
#include "catalogue/import_source.h"
#include "data/services.h"
#include "sheet/sheet_link.h"

#include <QDialog>

#include <array>
#include <functional>
#include <memory>

namespace Ui {
class TfmImport;
}

class QComboBox;
class QPushButton;
class QTableView;

namespace torgal {

class ImportPreviewModel;

class TfmImport : public QDialog {
    Q_OBJECT
public:
    // `workingCopy` makes sure the catalogue editor exists and returns its grid (null when the
    // catalogue could not be loaded; the error has been shown).
    TfmImport(Services& services, SheetLink sheet, std::function<StringGrid*()> workingCopy, QWidget* parent = nullptr);
    ~TfmImport() override;

    QComboBox* comboBox(int n) const; // ComboBox1 .. ComboBox7
    QPushButton* importButton() const;
    QTableView* DBGrid1() const;
    const ImportSource* source() const { return source_.get(); }
    catalogue::ImportMapping mapping() const;

    // ---- handlers, public so that tests run them as the buttons do
    void Button1Click(); // "Открыть...": the open dialog, then openSource()
    void openSource(const QString& path);
    void Button2Click(); // "Импорт"

    // Called right after the working copy (and, replacing, the sheet) took the import, before the
    // final message: stores what must reach the disk together.
    void setStore(std::function<void(catalogue::ImportMode)> store) { store_ = std::move(store); }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void clearMapping();
    void ComboBox1Change();
    void mappingChanged(int field);

    std::unique_ptr<Ui::TfmImport> ui;
    std::function<void(catalogue::ImportMode)> store_;
    Services& services_;
    SheetLink sheet_;
    std::function<StringGrid*()> workingCopy_;
    std::unique_ptr<ImportSource> source_;
    std::unique_ptr<ImportPreviewModel> model_;
    std::array<QComboBox*, catalogue::kImportFieldCount> combos_{};
};

} // namespace torgal
