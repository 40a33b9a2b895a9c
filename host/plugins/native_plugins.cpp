/*
 * Holds the fixed table of plug-in names and registration functions and walks it to register them.
 * attachNativePlugins asks the registry for a registrar under each name and passes it to the
 * function in the same row, so a plug-in is added by adding a row and raising the array size.
 */
#include "plugins/native_plugins.h"

namespace tabrune::host {

const std::array<NativePlugin, 10>& nativePlugins()
{
    static const std::array<NativePlugin, 10> plugins{{
        {"ConnectivityPlugin", &registerConnectivityPlugin},
        {"FileSelectorPlugin", &registerFileSelectorPlugin},
        {"PushCorePlugin", &registerPushCorePlugin},
        {"SecureStoragePlugin", &registerSecureStoragePlugin},
        {"ThermalPrinterPlugin", &registerThermalPrinterPlugin},
        {"GeolocationPlugin", &registerGeolocationPlugin},
        {"PermissionsPlugin", &registerPermissionsPlugin},
        {"BluetoothLePlugin", &registerBluetoothLePlugin},
        {"UrlLauncherPlugin", &registerUrlLauncherPlugin},
        {"WebViewPlugin", &registerWebViewPlugin},
    }};
    return plugins;
}

void attachNativePlugins(engine::PluginRegistry* registry)
{
    for (const auto& plugin : nativePlugins())
        plugin.registerWith(registry->registrarForPlugin(QString::fromLatin1(plugin.registrarName)));
}

}  // namespace tabrune::host
