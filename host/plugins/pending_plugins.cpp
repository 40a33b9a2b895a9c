// The plug-ins registered without a channel handler: this is the one list of them. A call on
// one of their channels answers "not implemented", which the application treats as the
// service being absent.
//   - FileSelectorPlugin, ThermalPrinterPlugin, BluetoothLePlugin, UrlLauncherPlugin: the till
//     prints over its own TCP connections and uses no file picker, Bluetooth or URL launcher.
//   - WebViewPlugin: no service of the till calls it yet.
//   - PermissionsPlugin: "tabrune/permissions" ("openAppSettings") has no handler yet; the
//     local-network permission asks it and reads "not implemented" as nothing to open.
#include "plugins/native_plugins.h"

namespace tabrune::host {

void registerFileSelectorPlugin(engine::PluginRegistrar*) {}
void registerThermalPrinterPlugin(engine::PluginRegistrar*) {}
void registerBluetoothLePlugin(engine::PluginRegistrar*) {}
void registerUrlLauncherPlugin(engine::PluginRegistrar*) {}
void registerPermissionsPlugin(engine::PluginRegistrar*) {}
void registerWebViewPlugin(engine::PluginRegistrar*) {}

}  // namespace tabrune::host
