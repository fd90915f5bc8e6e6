// Screenshots go through the running app, which knows its renderer.
#include "capture.h"

#include "engine/app.h"
#include "engine/log.h"

bool capture_screenshot(const std::string& path) {
    App* app = current_app();
    if (!app) {
        log_warning("could not save screenshot " + path + ": no window");
        return false;
    }
    return app->save_screenshot(path);
}
