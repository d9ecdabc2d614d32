#include "store/record.h"

namespace {
const std::array<const char*, FIELDS_PER_RECORD> kLabels = {
    "Website",           "Web Location (URL)", "User Name",        "Password", "Security Ques.1", "Answer 1",
    "Security Ques,  2", "Answer 2",           "Security Ques. 3", "Answer 3", "Item 1",
};
} // namespace

QString fieldLabel(int position) {
    return QString::fromLatin1(kLabels.at(static_cast<std::size_t>(position)));
}
