#pragma once
// Brings one of the app's windows to the front as a person expects after asking for it: shown, taken
// out of the minimised state the window manager may hold it in, raised and given the focus.

class QWidget;

namespace pierwick::WindowFront {

void bring(QWidget& window);

} // namespace pierwick::WindowFront
