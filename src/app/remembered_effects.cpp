// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/remembered_effects.h"

#include <QSettings>

namespace {

// Keeps the user's effect choices between program runs in QSettings, one key per choice. The
// reader and the writer share these key names, so renaming one makes the values saved under the
// old name read as their defaults.
const QString kCrossfade = QStringLiteral("effects/crossfade");
const QString kZoom = QStringLiteral("effects/zoom");
const QString kFadeOut = QStringLiteral("effects/fadeOut");
const QString kLoop = QStringLiteral("effects/loopMusic");
const QString kOrder = QStringLiteral("effects/order");
const QString kCaptions = QStringLiteral("effects/captions");
const QString kDate = QStringLiteral("effects/date");
const QString kTitle = QStringLiteral("effects/title");
const QString kDateOrder = QStringLiteral("date");

}  // namespace

ChosenEffects rememberedEffects()
{
    // Default-constructed, so the application's organization and application names pick the store;
    // they must be set before this runs.
    const QSettings settings;
    ChosenEffects effects;
    effects.frame.crossfade = settings.value(kCrossfade, false).toBool();
    effects.frame.zoom = settings.value(kZoom, false).toBool();
    effects.music.fadeOut = settings.value(kFadeOut, false).toBool();
    effects.music.loop = settings.value(kLoop, false).toBool();
    // Only the exact text "date" gives date order; a missing key or another text, such as "name",
    // gives name order.
    effects.order =
        settings.value(kOrder).toString() == kDateOrder ? PictureOrder::date : PictureOrder::name;
    effects.captions = settings.value(kCaptions, false).toBool();
    effects.date = settings.value(kDate, false).toBool();
    effects.title = settings.value(kTitle).toString().toStdString();
    return effects;
}

// Writes the whole set, whichever choice changed, so effects must carry the current value of every
// field.
void rememberEffects(const ChosenEffects& effects)
{
    QSettings settings;
    settings.setValue(kCrossfade, effects.frame.crossfade);
    settings.setValue(kZoom, effects.frame.zoom);
    settings.setValue(kFadeOut, effects.music.fadeOut);
    settings.setValue(kLoop, effects.music.loop);
    settings.setValue(kOrder,
                      effects.order == PictureOrder::date ? kDateOrder : QStringLiteral("name"));
    settings.setValue(kCaptions, effects.captions);
    settings.setValue(kDate, effects.date);
    settings.setValue(kTitle, QString::fromStdString(effects.title));
}
