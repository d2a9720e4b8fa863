/*
 * Keeps one list of party names with a chosen index and a display text, and moves the list to and
 * from a one-field table in the program directory. Every change of choice goes through select, so
 * the text always follows it; setText and add let the text run ahead while a name is typed. load
 * replaces the whole list with the table's records, and save writes the whole list back.
 */
#include "data/party_list.h"

#include "data/base_tables.h"
#include "data/dbf_table.h"
#include "data/errors.h"
#include "data/locations.h"

namespace torgal {

PartyList::PartyList(QString table, QString field) : table_(std::move(table)), field_(std::move(field)) {}

PartyList PartyList::senders() { return {tables::kSenders, QStringLiteral("Out")}; }
PartyList PartyList::addressees() { return {tables::kAddressees, QStringLiteral("In")}; }

QString PartyList::listText() const { return selected_ >= 0 ? entries_[selected_] : QString(); }

void PartyList::select(int index) {
    // Any index outside 0..size-1 becomes -1. For example, select(3) on a three-entry list chooses
    // none and empties the text.
    selected_ = index >= 0 && index < entries_.size() ? index : -1;
    text_ = listText();
}

// lastIndexOf gives -1 when no entry matches, and select turns that into no choice.
void PartyList::selectText(const QString& value) { select(int(entries_.lastIndexOf(value))); }

bool PartyList::add(const QString& typed) {
    text_ = typed;
    if (entries_.contains(typed))
        return false;
    entries_.append(typed);
    select(int(entries_.size()) - 1);
    return true;
}

bool PartyList::removeSelected() {
    if (selected_ < 0)
        return false;
    entries_.removeAt(selected_);
    select(-1);
    return true;
}

void PartyList::load(const Locations& locations) {
    entries_.clear();
    // The list is emptied before the table is checked or opened, so a missing table or a failed
    // read leaves it empty.
    select(-1);
    const QString dir = locations.programDir();
    if (!DbfTable::exists(dir, table_))
        return;
    DbfTable t;
    t.open(dir, table_);
    for (t.first(); !t.eof(); t.next())
        entries_.append(t.asString(field_));
}

void PartyList::save(const Locations& locations) const {
    const QString dir = locations.programDir();
    // An existing table of the right layout is emptied and refilled in one write, so the list
    // on disk is never lost half-way; anything else is made anew.
    bool reuse = false;
    if (DbfTable::exists(dir, table_)) {
        DbfTable probe;
        try {
            probe.open(dir, table_);
            reuse = probe.fieldCount() == 1 && probe.fieldIndex(field_) == 0;
        } catch (const TableError&) {
            reuse = false;
        }
    }
    if (!reuse)
        DbfTable::create(dir, table_, table_ == tables::kSenders ? tables::senderFields() : tables::addresseeFields());
    DbfTable t;
    t.open(dir, table_);
    t.clear();
    for (const QString& entry : entries_)
        t.append({entry});
    t.close();
}

} // namespace torgal
