// The cloud paths of the sign-in, spelled out here rather than taken from the client under test.
#pragma once

#include <QString>

namespace account_test {

inline const QString kPrefixList = QStringLiteral("/login/prefix/list");  // a GET
inline const QString kCodeGet = QStringLiteral("/login/code/get");        // a POST
inline const QString kStaffCodeGet = QStringLiteral("/login/staff/code/get");
inline const QString kLoginByCode = QStringLiteral("/login/code/v2");
inline const QString kStaffList = QStringLiteral("/login/list");
inline const QString kStaffLogin = QStringLiteral("/login/staff/code");

}  // namespace account_test
