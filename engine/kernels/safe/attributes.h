// A closed tag's attributes, read as the HTML tokenizer reads them.
#pragma once

#include <cstddef>

#include "engine/kernels/safe/bytes.h"

namespace tersanova::kernels::safe {
namespace {

// Calls visit(name, name_length, value, value_length) for each attribute of the closed tag
// t[0, n), from its '<' to its '>', read as the tokenizer reads them (whitespace around '=' and
// between attributes of any kind; a name may start with '='; no value: an empty one), until
// visit returns true; returns whether it did.
template <typename Visit>
bool ForEachAttribute(const char* t, size_t n, Visit&& visit) {
    size_t k = 1;
    while (k < n && !IsSpace(t[k]) && t[k] != '/' && t[k] != '>') ++k;  // the tag's name
    while (k < n && t[k] != '>') {
        if (IsSpace(t[k]) || t[k] == '/') {
            ++k;
            continue;
        }
        const size_t name = k++;
        while (k < n && !IsSpace(t[k]) && t[k] != '/' && t[k] != '>' && t[k] != '=') ++k;
        const size_t name_length = k - name;
        size_t after = k;
        while (after < n && IsSpace(t[after])) ++after;
        size_t value = k;
        size_t value_length = 0;
        if (after < n && t[after] == '=') {
            k = after + 1;
            while (k < n && IsSpace(t[k])) ++k;
            if (k < n && (t[k] == '"' || t[k] == '\'')) {
                const char quote = t[k++];
                value = k;
                while (k < n && t[k] != quote) ++k;
                value_length = k - value;
                if (k < n) ++k;
            } else {
                value = k;
                while (k < n && !IsSpace(t[k]) && t[k] != '>') ++k;
                value_length = k - value;
            }
        }
        if (visit(t + name, name_length, t + value, value_length)) return true;
    }
    return false;
}

}  // namespace
}  // namespace tersanova::kernels::safe
