#pragma once
// For the tests of this layer: every exported function declared under its own
// name, and the aliases the menu class gives some of them.
#include "platform/system/winapi.h"

#include <functional>
#include <memory>
#include <vector>

namespace winapi::testsupport {

inline void declareEverything()
{
    for (const Declaration &d : exportedFunctions())
        declareFunction(d.entry, d.library);
    const char *aliases[][3] = {
        {"RtlMoveMemory", "kernel32", "CopyMem"},      {"RtlMoveMemory", "kernel32", "CopyMem2Num"},
        {"RtlMoveMemory", "kernel32", "Copy2Mem"},     {"RtlMoveMemory", "kernel32", "CopyNum2Mem"},
        {"lstrlen", "kernel32", "GetStrLen"},          {"GetObject", "gdi32", "API_GetObject"},
        {"SystemParametersInfo", "user32", "SystemParametersInfoStr"},
        {"PostMessage", "user32", "PostMessageStr"},   {"GetCursor", "user32", "API_GetCursor"},
    };
    for (auto &a : aliases)
        declareFunction(QString::fromLatin1(a[0]), QString::fromLatin1(a[1]), QString::fromLatin1(a[2]));
}

// Runs `steps` one at a time, each at an idle turn of a menu loop.
inline void scriptIdle(std::vector<std::function<void()>> steps)
{
    auto shared = std::make_shared<std::vector<std::function<void()>>>(std::move(steps));
    auto next = std::make_shared<std::size_t>(0);
    setIdleHook([shared, next] {
        if (*next < shared->size())
            (*shared)[(*next)++]();
    });
}

inline void releaseEverything()
{
    for (const Declaration &d : declaredFunctions())
        releaseFunction(d.alias);
}

} // namespace winapi::testsupport
