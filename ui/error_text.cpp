#include "ui/error_text.h"

namespace tersanova {

std::string ErrorBoxText(std::string message) {
    if (!message.empty() && static_cast<unsigned char>(message.back()) > 0x2E) message += '.';
    return message;
}

}  // namespace tersanova
