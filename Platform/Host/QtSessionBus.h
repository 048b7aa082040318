#pragma once
// Qt's own connection to the session bus, made once per process, is what the tray's StatusNotifier
// check, the file manager's ShowItems call and the accessibility bridge use; making it waits for the
// bus's answer without a limit. Where the bus has been found silent, the connection is made at once
// and refused, so none of them waits: they go on as where there is no bus. Made before anything of
// Qt's asks for the bus (the status bar's first item does).

namespace pierwick::host {

class QtSessionBus {
  public:
    static void connect(bool busSilent);
};

} // namespace pierwick::host
