import QtQuick
import QtQuick.Particles

// One burst of a firework, built from an emitter template (see firework.h). It reports
// `finished` once its last particle has died.
Item {
    id: burst
    objectName: "fireworkBurst"
    property var def: ({})
    property color startColor: "white"
    // The software scene graph cannot draw image particles: item particles stand in.
    property bool softwarePainter: false
    signal finished()
    width: 1; height: 1

    function num(key, fallback) { return def[key] !== undefined ? Number(def[key]) : fallback }
    readonly property int count: num("count", 80)
    readonly property int emitDuration: num("emitDuration", 0)
    readonly property int lifeSpan: num("lifeSpan", 1000)
    readonly property int lifeSpanVariation: num("lifeSpanVariation", 0)

    ParticleSystem { id: system }

    ImageParticle {
        id: images
        source: "qrc:///particleresources/" + (burst.def.particle || "glowdot") + ".png"
        color: burst.startColor
        colorVariation: burst.num("colorVariation", 0)
        alpha: 1
        entryEffect: ImageParticle.Fade
    }

    ItemParticle {
        id: items
        delegate: Rectangle {
            readonly property real d: Math.max(3, burst.num("size", 16) * 0.45)
            width: d; height: d; radius: d / 2
            color: Qt.rgba(burst.startColor.r, burst.startColor.g, burst.startColor.b, 1)
            opacity: burst.startColor.a
        }
        fade: true
    }

    // The painters and emitters join the system only once their settings are in place: a
    // settings change on an emitter already in a system still being built crashes.
    Emitter {
        id: emitter
        x: -2; y: -2; width: 4; height: 4
        enabled: false
        emitRate: burst.emitDuration > 0 ? burst.count * 1000 / burst.emitDuration : 1000
        lifeSpan: burst.lifeSpan
        lifeSpanVariation: burst.lifeSpanVariation
        size: burst.num("size", 16)
        sizeVariation: burst.num("sizeVariation", 0)
        endSize: burst.num("endSize", -1)
        velocity: AngleDirection {
            angle: burst.num("angle", 0)
            angleVariation: burst.num("angleVariation", 360)
            magnitude: burst.num("speed", 200)
            magnitudeVariation: burst.num("speedVariation", 0)
        }
        acceleration: PointDirection { y: burst.num("gravity", 0) }
    }


    Timer {
        interval: burst.emitDuration + burst.lifeSpan + burst.lifeSpanVariation + 400
        running: true
        onTriggered: burst.finished()
    }

    Component.onCompleted: {
        if (softwarePainter) items.system = system
        else images.system = system
        emitter.system = system
        if (emitDuration > 0) emitter.pulse(emitDuration)
        else emitter.burst(count)
    }
}
