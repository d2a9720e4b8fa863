#pragma once
// TfmPublish, "Публикация..." (from the parameters): the base's [Publish] Database (a libpq
// connection string or URI, never with a password) and Point. "&Проверить" connects with what
// the fields hold and says what it found; "&OK" stores both keys (a string with a password is
// refused with the message that names ~/.pgpass) and closes; "О&тмена" closes.

#include "data/services.h"

#include <QDialog>

#include <functional>
#include <memory>

namespace Ui {
class TfmPublish;
}

namespace torgal {

class TfmPublish : public QDialog {
    Q_OBJECT
public:
    TfmPublish(Services& services, QWidget* parent = nullptr);
    ~TfmPublish() override;

    // Called after OK stored the settings.
    std::function<void()> onSaved;

    void Button1Click(); // "&Проверить"
    void Button2Click(); // "&OK"

private:
    std::unique_ptr<Ui::TfmPublish> ui;
    Services& services_;
};

} // namespace torgal
