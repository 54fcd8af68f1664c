#pragma once

// The printer's IPv4 address as the window's address field and the command line take it: four
// decimal parts from 0 to 255 separated by dots (leading zeros allowed and read as decimal).
// Its stored form is a 32-bit number with the first part in the highest byte.

#include <QString>

#include <optional>

std::optional<quint32> ipv4Number(const QString &text);
QString ipv4Text(quint32 address);
