// SPDX-License-Identifier: GPL-3.0-or-later
#include "property_guard.h"

#include <QDBusError>
#include <QMetaClassInfo>
#include <QMetaProperty>

namespace eculink {

// The guard attaches itself as an adaptor of object. guarded_ is held by reference, so the guarded
// adaptor must outlive it.
PropertyGuard::PropertyGuard(QObject* object, QDBusAbstractAdaptor& guarded, QDBusConnection bus,
                             Check check)
    : QDBusAbstractAdaptor(object), guarded_(guarded), bus_(std::move(bus)),
      check_(std::move(check)) {}

// An empty interface name matches any interface. Otherwise the name must equal the guarded
// adaptor's "D-Bus Interface" class info; without that info, only empty names match.
bool PropertyGuard::knowsInterface(const QString& interfaceName) const {
    const QMetaObject* meta = guarded_.metaObject();
    const int info = meta->indexOfClassInfo("D-Bus Interface");
    return interfaceName.isEmpty() ||
           (info >= 0 && interfaceName == QLatin1String(meta->classInfo(info).value()));
}

int PropertyGuard::indexOf(const QString& propertyName) const {
    const QMetaObject* meta = guarded_.metaObject();
    const int index = meta->indexOfProperty(propertyName.toUtf8().constData());
    // Indices below propertyOffset belong to base classes, such as QObject's objectName, which are
    // not part of the interface, so they answer -1.
    return index >= meta->propertyOffset() ? index : -1;
}

void PropertyGuard::refuse(const QDBusMessage& message, const QString& error, const QString& text) {
    // A delayed reply keeps Qt from sending the slot's return value, so the error sent on bus_ is
    // the caller's only answer.
    message.setDelayedReply(true);
    bus_.send(message.createErrorReply(error, text));
}

QDBusVariant PropertyGuard::Get(const QString& interfaceName, const QString& propertyName,
                                const QDBusMessage& message) {
    const int index = indexOf(propertyName);
    if (!knowsInterface(interfaceName) || index < 0) {
        refuse(message, QDBusError::errorString(QDBusError::UnknownProperty),
               "No property " + propertyName + " in " + interfaceName);
        return {};
    }
    return QDBusVariant(guarded_.metaObject()->property(index).read(&guarded_));
}

QVariantMap PropertyGuard::GetAll(const QString& interfaceName, const QDBusMessage& message) {
    if (!knowsInterface(interfaceName)) {
        refuse(message, QDBusError::errorString(QDBusError::UnknownInterface),
               "No interface " + interfaceName);
        return {};
    }
    QVariantMap all;
    const QMetaObject* meta = guarded_.metaObject();
    // Starts at propertyOffset, so only the guarded class's own properties are listed.
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i)
        all.insert(QString::fromLatin1(meta->property(i).name()),
                   meta->property(i).read(&guarded_));
    return all;
}

void PropertyGuard::Set(const QString& interfaceName, const QString& propertyName,
                        const QDBusVariant& value, const QDBusMessage& message) {
    const int index = indexOf(propertyName);
    if (!knowsInterface(interfaceName) || index < 0) {
        refuse(message, QDBusError::errorString(QDBusError::UnknownProperty),
               "No property " + propertyName + " in " + interfaceName);
        return;
    }
    QMetaProperty property = guarded_.metaObject()->property(index);
    if (!property.isWritable()) {
        refuse(message, QDBusError::errorString(QDBusError::PropertyReadOnly),
               propertyName + " is read-only");
        return;
    }
    const QVariant given = value.variant();
    // Types must match exactly. Writing an unsigned number to the int Device is refused with
    // "Device takes a int, not a uint".
    if (given.metaType() != property.metaType()) {
        refuse(message, QDBusError::errorString(QDBusError::InvalidArgs),
               propertyName + " takes a " + QLatin1String(property.typeName()) + ", not a " +
                   QLatin1String(given.typeName()));
        return;
    }
    // check_ runs only after the type matches, so a check may convert the value, as with toInt,
    // without guarding the type.
    if (const QString why = check_(propertyName, given); !why.isEmpty()) {
        refuse(message, QDBusError::errorString(QDBusError::InvalidArgs), why);
        return;
    }
    // Reached only after every check has passed, so the write goes to the guarded adaptor.
    property.write(&guarded_, given);
}

} // namespace eculink
