# The plug-in's identity: every value by which a host lists, identifies and classifies it, written
# once. juce_add_plugin (plugin/CMakeLists.txt) takes them from here, and configure_file writes
# them into PluginIdentity.h (processor, saved state, VST 2.4 and AAX layers) and into the
# Windows version resource. Included by the root CMakeLists.txt before project(), which takes
# the version from here.

set(ROZ_VERSION 2.1.0)
set(ROZ_PLUGIN_NAME "DEZ ROZ v2")
set(ROZ_PLUGIN_DESCRIPTION "DEZ ROZ v2 Bass Overdrive")
set(ROZ_MANUFACTURER "VIZ ERADI")

# Four-character codes: the maker's (AAX manufacturer ID) and the product's (AAX product ID and
# VST unique ID).
set(ROZ_MANUFACTURER_CODE VODa)
set(ROZ_PRODUCT_CODE VAVE)

# The product's short name: "Product" in the saved state's ProductInfo (a restore accepts only
# this), and the version resource's product name and file description.
set(ROZ_PRODUCT_SHORT_NAME ROZ)

# The maker as the Windows version resource spells it.
set(ROZ_VERSION_RESOURCE_COMPANY "VIZ Eradi")

# Reverse domain of the maker, then the product name with its major version.
set(ROZ_AAX_EFFECT_IDENTIFIER com.vizeradi.dezroz2)

# Categories: AAX 0x40 (harmonic: distortion and saturation) and VST 2.4 1 (effect). The VST 2.4
# layer answers the category query itself, so JUCE's own wrapper setting (its default for an
# effect) never reaches a host.
set(ROZ_AAX_CATEGORY 0x40)
set(ROZ_VST_CATEGORY 1)

# {inputs,outputs}, configuration index 0, 1, 2 in this order: the AAX components, and the only
# layouts that the processor and the VST 2.4 layer accept.
set(ROZ_CHANNEL_CONFIGURATIONS "{1,1},{1,2},{2,2}")
