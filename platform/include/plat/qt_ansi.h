// Code page 1252 <-> QString, for the windows.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace plat {

QString fromAnsi(std::string_view cp1252);
// '?' for characters outside the code page; *lossy tells whether any were.
std::string toAnsi(const QString& s, bool* lossy = nullptr);

}  // namespace plat
