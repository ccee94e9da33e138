#pragma once

#include <QString>
#include <string>

// Names reach the windows as the bytes that were read: valid UTF-8 shows as
// UTF-8, anything else as Windows-1252. Only for display; rows keep the bytes.
QString ToDisplayText(const std::string& bytes);
