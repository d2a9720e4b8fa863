#pragma once
// A name list of the program directory (shared by every information base): the senders in
// spr7.dbf and the addressees in spr8.dbf, with the entry the seller chose. The waybill window
// and the print parameters dialog both keep their surname lists with it.

#include <QString>
#include <QStringList>

namespace torgal {

class Locations;

// One party list (senders or addressees): the entries in list order, the chosen entry, and the
// party text that the signature lines and the documents show. The text is normally the chosen
// entry; while the seller types a new entry it follows the typed text.
class PartyList {
public:
    PartyList(QString table, QString field);
    static PartyList senders();    // spr7.dbf, field Out
    static PartyList addressees(); // spr8.dbf, field In

    const QStringList& entries() const { return entries_; }
    int selected() const { return selected_; } // -1: none
    // The chosen entry's text, empty when none is chosen: what the drop-down list shows.
    QString listText() const;
    const QString& text() const { return text_; }

    // Chooses entry `index` (-1 or an index outside the list: none); the text follows.
    void select(int index);
    // Chooses the last entry equal to `value`; none when no entry equals it.
    void selectText(const QString& value);
    // The text being typed for a new entry.
    void setText(const QString& typed) { text_ = typed; }
    // Ends the typing of a new entry: when no entry equals `typed` exactly (an empty text too),
    // it is appended and chosen and true is returned; otherwise nothing changes but the text.
    bool add(const QString& typed);
    // Deletes the chosen entry; afterwards none is chosen and the text is empty. False when none
    // was chosen.
    bool removeSelected();

    // Reads the entries from the table in the program directory, in record order; a missing
    // table gives an empty list. Throws TableError for a table that cannot be read.
    void load(const Locations& locations);
    // Makes the table hold exactly the entries, in list order (entries longer than the field
    // are cut to it). Throws TableError.
    void save(const Locations& locations) const;

private:
    QString table_;
    QString field_;
    QStringList entries_;
    int selected_ = -1;
    QString text_;
};

} // namespace torgal
