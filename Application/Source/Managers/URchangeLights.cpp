/*
 * Moves light settings between the lights and a record with one saved set per light. The
 * constructor fills the sets, commit compares them with the lights after the change, and swap
 * exchanges the two sides, so each call reverses the one before it.
 */
#include "Managers/URchangeLights.h"

#include "Shapes/Light.h"

namespace {

void copy4(float* to, const float* from)
{
    for (int k = 0; k < 4; k++)
        to[k] = from[k];
}

bool same4(const float* a, const float* b)
{
    for (int k = 0; k < 4; k++)
        if (a[k] != b[k])
            return false;
    return true;
}

} // namespace

void LightSettings::readFrom(const Light& light)
{
    type = int(light.type);
    copy4(diffuse, light.diffuse);
    copy4(ambient, light.ambient);
    copy4(specular, light.specular);
    constantAttenuation = light.constantAttenuation;
    linearAttenuation = light.linearAttenuation;
    quadraticAttenuation = light.quadraticAttenuation;
    spotCutoff = light.spotCutoff;
    spotExponent = light.spotExponent;
    target = Point3D(light.target.x, light.target.y, light.target.z);
}

void LightSettings::applyTo(Light& light) const
{
    // The switch has to come before the values are written, because it moves the target; with an
    // unchanged type it is skipped. A type that is neither point nor spot is taken as directional.
    if (int(light.type) != type) {
        if (type == LightPoint)
            light.setPointLight();
        else if (type == LightSpot)
            light.setSpotLight();
        else
            light.setDirectionalLight();
    }
    light.setDiffuse(diffuse);
    light.setAmbient(ambient);
    light.setSpecular(specular);
    light.constantAttenuation = constantAttenuation;
    light.linearAttenuation = linearAttenuation;
    light.quadraticAttenuation = quadraticAttenuation;
    light.spotCutoff = spotCutoff;
    light.spotExponent = spotExponent;
    // A type switch put the target below the light; the saved one is where it was aimed.
    light.target.set(target);
}

bool LightSettings::operator==(const LightSettings& other) const
{
    // Floats are compared exactly, so the smallest difference counts as a change, and a NaN, being
    // unequal to itself, does too.
    return type == other.type && same4(diffuse, other.diffuse) && same4(ambient, other.ambient) &&
           same4(specular, other.specular) && constantAttenuation == other.constantAttenuation &&
           linearAttenuation == other.linearAttenuation && quadraticAttenuation == other.quadraticAttenuation &&
           spotCutoff == other.spotCutoff && spotExponent == other.spotExponent && target.x == other.target.x &&
           target.y == other.target.y && target.z == other.target.z;
}

URchangeLights::URchangeLights(const GrowArray<Light*>& changedLights)
{
    for (Light* light : changedLights) {
        // Null entries are skipped in both lists at once, which keeps lights and saved parallel.
        if (!light)
            continue;
        LightSettings settings;
        settings.readFrom(*light);
        lights.append(light);
        saved.append(settings);
    }
}

bool URchangeLights::commit()
{
    for (int i = 0; i < lights.count; i++) {
        LightSettings now;
        now.readFrom(*lights[i]);
        // One difference is enough to keep the whole record. Unchanged lights are not dropped from
        // it; swapping them writes back equal values.
        if (!(now == saved[i]))
            return true;
    }
    return false;
}

bool URchangeLights::swap()
{
    for (int i = 0; i < lights.count; i++) {
        LightSettings now;
        // The current settings must be read before applyTo overwrites them. With a saved cutoff of
        // 30 and a light at 45, undo leaves the light at 30 and saved at 45, and redo turns that
        // round.
        now.readFrom(*lights[i]);
        saved[i].applyTo(*lights[i]);
        saved[i] = now;
    }
    return true;
}
