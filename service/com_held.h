// Interfaces and automation strings released when their holder goes out of scope.
#pragma once

#include "oleaut/bstr.h"

template <class T> struct Held {
    T* p = nullptr;
    Held() = default;
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    ~Held() {
        if (p) p->Release();
    }
};

struct HeldText {
    BSTR s = nullptr;
    HeldText() = default;
    HeldText(const HeldText&) = delete;
    HeldText& operator=(const HeldText&) = delete;
    ~HeldText() { SysFreeString(s); }
};
