#pragma once
// Shared controls of the program are behaviour objects attached to a desktop-layer
// control: a QObject child of the control's widget, deleted with it.
#include <QObject>

namespace core {

/// The behaviour object of kind T attached to a widget (a direct child), or nullptr.
template <class T>
T* attached(QObject* widget)
{
    if (widget == nullptr)
        return nullptr;
    for (QObject* child : widget->children())
        if (auto* found = dynamic_cast<T*>(child))
            return found;
    return nullptr;
}

} // namespace core
