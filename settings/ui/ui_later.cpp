#include "ui_later.h"

std::map<std::string, int>& LaterCalls() {
    static std::map<std::string, int> calls;
    return calls;
}

int LaterCallCount(const char* name) {
    auto it = LaterCalls().find(name);
    return it == LaterCalls().end() ? 0 : it->second;
}

void ClearLaterCalls() {
    LaterCalls().clear();
}
