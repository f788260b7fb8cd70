#pragma once

#include <QString>
#include <exception>

namespace orvinel::app {

// What the window says first when a command fails: what happened and what the user can do, in
// plain words. The engine's own text stays for the details.
QString PlainSentence(const std::exception& error);

}  // namespace orvinel::app
