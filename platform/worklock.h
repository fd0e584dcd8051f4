#pragma once
// While a WorkLock lives, nothing but one window works: the main menu's items
// (and so their shortcuts), the menu bars and every other open window are
// off, and so are the controls of that window that are named to it. When it
// ends they all come back as they were. A transfer holds one while it runs,
// so that no other command reaches the port meanwhile.
#include <QList>
#include <QPair>
#include <QPointer>

class QAction;
class QWidget;

namespace hx {

class Form;

class WorkLock {
public:
    explicit WorkLock(const Form* keep, const QList<QWidget*>& keepOff = {});
    ~WorkLock();
    WorkLock(const WorkLock&) = delete;
    WorkLock& operator=(const WorkLock&) = delete;

private:
    QList<QPair<QPointer<QAction>, bool>> actions_;
    QList<QPair<QPointer<QWidget>, bool>> widgets_;
};

} // namespace hx
