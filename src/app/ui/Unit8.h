#pragma once
// The register-a-base dialog: adds a base to the chooser's list (add mode) or renames and
// re-points the selected one (edit mode). Made by the chooser on first use and kept.
//
// The group "Выбор пути информационной базы" works like the old toolkit's directory, drive and
// file lists: the directory list shows the path from the root down to the current directory and
// the current directory's subdirectories (double click or Enter enters one), the drive selector
// lists the mounted volumes, and the file list shows the current directory's *.dbf files
// (any letter case).

#include <QDialog>
#include <QString>
#include <QStringList>

#include <memory>

class QTreeWidgetItem;

namespace Ui {
class TForm8;
}

namespace torgal {

class TfmStart;

class TForm8 : public QDialog {
    Q_OBJECT

public:
    enum class Mode { Add, Edit };

    TForm8(TfmStart& chooser, QWidget* parent = nullptr);
    ~TForm8() override;

    // Shows the OK button of the mode and hides the other one.
    void setMode(Mode mode);
    Mode mode() const { return mode_; }

    // Makes `dir` the directory of the lists (relative to the current one when not absolute) and
    // copies it into the path field. False, with nothing changed, when it cannot be entered.
    bool setDirectory(const QString& dir);
    QString directory() const { return dir_; }
    // The *.dbf files of the directory, as the file list shows them.
    QStringList files() const;

    QString name() const;
    void setName(const QString& name);
    QString path() const;
    void setPath(const QString& path);
    // The path field and the directory group (disabled while the first base is changed).
    void setPathEnabled(bool enabled);

    // Handlers.
    void FormActivate();                                   // focus the name field
    void DirectoryListBox1Change();                        // the list's directory into the path field
    void DirectoryListBox1DblClick(QTreeWidgetItem* item); // enter the directory
    void DriveComboBox1Change(int index);                  // move the lists to a volume
    void Edit2Exit();                                      // Enter in the path field, or leaving it
    void Button1Click();                                   // OK, add mode
    void Button2Click();                                   // OK, edit mode
    void Button3Click();                                   // Cancel
    void FormClose();

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillDirectories();
    void fillFiles();
    void fillDrives();
    void syncDrive();

    std::unique_ptr<Ui::TForm8> ui;
    TfmStart& chooser_;
    Mode mode_ = Mode::Add;
    QString dir_;
    bool inPathCheck_ = false;
};

} // namespace torgal
