#pragma once

#include <QAccessible>

#include <dlfcn.h>

// Offscreen has no bridge, so no reader ever switches accessibility on, and the toolkit then sends no accessibility
// events: switched on here as a reader would, through the platform's switch. The program itself never reaches it;
// the tests find it at run time, with no header of the toolkit's private interface.
inline bool switchAccessibilityOn() {
    void* integration = dlsym(RTLD_DEFAULT, "_ZN22QGuiApplicationPrivate20platform_integrationE");
    void* accessibility = dlsym(RTLD_DEFAULT, "_ZNK20QPlatformIntegration13accessibilityEv");
    void* setActive = dlsym(RTLD_DEFAULT, "_ZN22QPlatformAccessibility9setActiveEb");
    if (!integration || !accessibility || !setActive || !*static_cast<void**>(integration))
        return false;
    void* platform = reinterpret_cast<void* (*)(const void*)>(accessibility)(*static_cast<void**>(integration));
    if (!platform)
        return false;
    reinterpret_cast<void (*)(void*, bool)>(setActive)(platform, true);
    return QAccessible::isActive();
}
