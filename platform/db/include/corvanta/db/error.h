#pragma once

#include <QString>

#include <stdexcept>

namespace corvanta::db {

//! A database failure. what() names the problem and carries the database's own message.
class DatabaseError : public std::runtime_error {
public:
    explicit DatabaseError(const QString& message, const QString& nativeMessage = {})
        : std::runtime_error(
              (nativeMessage.isEmpty() ? message : message + QStringLiteral("\n") + nativeMessage)
                  .toStdString()),
          native_(nativeMessage) {}
    //! The database's own message, without our context ("" when the failure is ours).
    QString nativeMessage() const { return native_; }
    QString message() const { return QString::fromStdString(what()); }

private:
    QString native_;
};

} // namespace corvanta::db
