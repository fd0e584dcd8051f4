#include "platform/form.h"

#include "platform/registry.h"

#include <QCloseEvent>

namespace hx {

Form::Form(const QString& id, QWidget* parent) : QWidget(parent), id_(id)
{
    setObjectName(id);
}

void Form::closeEvent(QCloseEvent* event)
{
    Registry& reg = Registry::instance();
    if (reg.find(id_) == this && !reg.isUnloading(id_)) {
        event->ignore();
        reg.unload(id_);
        return;
    }
    event->accept();
}

} // namespace hx
