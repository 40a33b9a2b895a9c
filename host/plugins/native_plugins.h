#pragma once
// The ten native plug-ins, registered in this fixed order before the view is attached.

#include "core/platform/engine_api.h"

#include <array>

namespace tabrune::host {

struct NativePlugin {
    const char* registrarName;
    void (*registerWith)(engine::PluginRegistrar* registrar);
};

const std::array<NativePlugin, 10>& nativePlugins();

// Registers every plug-in with `registry`, in order. No conditions, no other plug-ins.
void attachNativePlugins(engine::PluginRegistry* registry);

void registerConnectivityPlugin(engine::PluginRegistrar* registrar);
void registerFileSelectorPlugin(engine::PluginRegistrar* registrar);
void registerPushCorePlugin(engine::PluginRegistrar* registrar);
void registerSecureStoragePlugin(engine::PluginRegistrar* registrar);
void registerThermalPrinterPlugin(engine::PluginRegistrar* registrar);
void registerGeolocationPlugin(engine::PluginRegistrar* registrar);
void registerPermissionsPlugin(engine::PluginRegistrar* registrar);
void registerBluetoothLePlugin(engine::PluginRegistrar* registrar);
void registerUrlLauncherPlugin(engine::PluginRegistrar* registrar);
void registerWebViewPlugin(engine::PluginRegistrar* registrar);

}  // namespace tabrune::host
