// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QVariantMap>

#include <functional>

namespace eculink {

// The standard properties interface of one object, served here instead of by Qt so that a
// value the object cannot take is refused with an error that says why: Qt answers a
// refused write only with "Internal error". Reads and good writes go to the interface's
// own adaptor as before.
class PropertyGuard final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.DBus.Properties")
    // Qt lists this interface in every introspection itself; listed here too it would be twice.
    Q_CLASSINFO("D-Bus Introspection", "")

public:
    // Answers why a value is refused for a property, or an empty text to take it.
    using Check = std::function<QString(const QString& property, const QVariant& value)>;

    PropertyGuard(QObject* object, QDBusAbstractAdaptor& guarded, QDBusConnection bus, Check check);

public slots:
    QDBusVariant Get(const QString& interfaceName, const QString& propertyName,
                     const QDBusMessage& message);
    QVariantMap GetAll(const QString& interfaceName, const QDBusMessage& message);
    void Set(const QString& interfaceName, const QString& propertyName, const QDBusVariant& value,
             const QDBusMessage& message);

private:
    bool knowsInterface(const QString& interfaceName) const;
    int indexOf(const QString& propertyName) const;
    void refuse(const QDBusMessage& message, const QString& error, const QString& text);

    QDBusAbstractAdaptor& guarded_;
    QDBusConnection bus_;
    Check check_;
};

} // namespace eculink
