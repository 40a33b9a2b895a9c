// Plug-ins whose channels the application reaches; each gains its methods together with the
// service that first calls it. Until then they are registered without methods, and a call
// answers "not implemented".
#include "plugins/native_plugins.h"

namespace tabrune::host {

void registerGeolocationPlugin(engine::PluginRegistrar*) {}
void registerPermissionsPlugin(engine::PluginRegistrar*) {}
void registerWebViewPlugin(engine::PluginRegistrar*) {}

}  // namespace tabrune::host
