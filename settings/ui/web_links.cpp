// The About page's two addresses, opened in the phone's web browser, and the frame drawn
// at once after a press.
#include "page_drawing.h"
#include "press_release.h"

#include "process/process.h"
#include "window/window.h"
#include "protocol/suite_texts.h"

namespace {

void OpenAddress(LPCWSTR address) {
    SHELLEXECUTEINFO info{};
    info.cbSize = sizeof info;
    info.lpFile = address;
    info.nShow = SW_SHOWNORMAL;
    ShellExecuteEx(&info); // nothing to do when the phone has no browser
}

} // namespace

void RedrawSettingsFrame() {
    DrawSettingsFrame();
}

void OpenProductWebSite() {
    OpenAddress(PRODUCT_WEB_SITE);
}

void OpenDonationPage() {
    OpenAddress(PRODUCT_DONATE_PAGE);
}
