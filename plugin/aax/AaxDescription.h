#pragma once

#include "plugin/aax/AaxInterfaces.h"

#include <cstdint>

// The plug-in's effect description, called by the host's registration behind ACFRegisterPlugin:
// AAX_SUCCESS, or AAX_ERROR_NULL_OBJECT when the collection hands out no effect descriptor.
AAX_Result GetEffectDescriptions (AAX_ICollection* collection);

// Names, category, creation routines and one component per channel configuration.
void describeAaxEffect (AAX_IEffectDescriptor& descriptor);

// The fields, properties and audio routine of the component for configuration `configIndex`.
void describeAaxComponent (AAX_IComponentDescriptor& component, int configIndex, std::int16_t numInputs,
                           std::int16_t numOutputs);
