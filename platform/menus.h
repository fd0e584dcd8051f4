#pragma once
// The main window's menu items, found by (name, Index) as every window names
// them. The main window registers its items here; the rest of the program
// switches their enabled states, check marks and captions through these
// functions. Items without an Index use -1.
#include <QHash>
#include <QPair>
#include <QPointer>
#include <QString>

class QAction;

namespace hx {

class MenuItems {
public:
    static MenuItems& instance();

    void add(const QString& name, int index, QAction* action);
    void clear();
    // nullptr when no such item exists (no main window yet).
    QAction* item(const QString& name, int index = -1) const;
    // Every item, in no particular order.
    QList<QAction*> all() const;

private:
    QHash<QPair<QString, int>, QPointer<QAction>> items_;
};

// The menu-state operations; an item that does not exist is ignored.
void SetMenuEnabled(const QString& name, int index, bool enabled);
void SetMenuChecked(const QString& name, int index, bool checked);
void SetMenuCaption(const QString& name, int index, const QString& caption);
bool MenuEnabled(const QString& name, int index);
bool MenuChecked(const QString& name, int index);
QString MenuCaption(const QString& name, int index);

} // namespace hx
