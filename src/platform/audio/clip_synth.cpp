#include "platform/audio/clip_synth.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>

namespace binrun {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kRate = ClipSynth::kSampleRate;

double midiToHz(int note) {
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

// A fixed-seed noise source so every build makes the same hiss and ticks.
struct Noise {
    uint32_t state = 0x9E3779B9u;
    float next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return float(state) / 2147483648.0f - 1.0f;
    }
};

enum class Timbre { Bell, Flute, Pluck, Bass };

// One partial of a note: a sine at `ratio` times the note's pitch, `gain` loud, fading with its own
// time constant (seconds; 0 = it does not fade beyond the note's envelope).
struct Partial {
    double ratio, gain, fade;
};

// A sine kept by turning a phasor one sample's angle a step, and a fade by multiplying one sample's
// factor: the same sound as calling sin and exp per sample, at a fraction of the cost.
struct Voice {
    double c = 1, s = 0, stepC = 1, stepS = 0, gain = 0, fadeStep = 1;
    Voice(double hz, const Partial& p) : gain(p.gain) {
        const double w = 2.0 * kPi * hz * p.ratio / kRate;
        stepC = std::cos(w);
        stepS = std::sin(w);
        if (p.fade > 0) fadeStep = std::exp(-1.0 / (p.fade * kRate));
    }
    double next() {
        const double out = gain * s;
        const double nc = c * stepC - s * stepS;
        s = s * stepC + c * stepS;
        c = nc;
        gain *= fadeStep;
        return out;
    }
};

// One sound of a clip: adds its next out.size() samples into `out`.
using Sound = std::function<void(std::span<float>)>;

// A clip's sounds in the order they are added up: each adds its samples to the clip's from `start`
// on, `length` of them. With `wrap` the ones that run past the end come back in at the start, so a
// tune made this way loops with no seam; without, they are cut at the end.
struct Score {
    struct Layer {
        std::size_t start = 0, length = 0;  // wrapped when start + length is past the end
        Sound sound;
    };
    std::size_t frames = 0;
    std::vector<Layer> layers;

    // `next` gives the sound's samples one after another from its own first.
    template <class Next>
    void add(std::size_t start, std::size_t length, Next next, bool wrap = false) {
        if (!wrap) length = start < frames ? std::min(length, frames - start) : 0;
        assert(length <= frames && "a wrapped sound is shorter than its clip");
        Sound sound = [next](std::span<float> out) mutable {
            for (float& v : out) v += next();
        };
        layers.push_back({start % std::max<std::size_t>(1, frames), length, std::move(sound)});
    }
};

// A note's sound: its partials under an attack, a decay and a release after `seconds`.
struct NoteSound {
    std::vector<Voice> voices;
    double attack = 0, seconds = 0, release = 0, decayStep = 1;
    float amp = 0;
    double fade = 1.0;  // exp(-t / decay)
    std::size_t i = 0;

    float operator()() {
        double t = double(i) / kRate;
        double env = std::min(1.0, t / attack) * fade;
        if (t > seconds) env *= std::max(0.0, 1.0 - (t - seconds) / release);
        double s = 0.0;
        for (Voice& v : voices) s += v.next();
        ++i;
        fade *= decayStep;
        return float(amp * env * s);
    }
};

// One harmonic-rich note added to the score from sample `start`.
void addNote(Score& score, std::size_t start, double seconds, double hz, float amp, Timbre timbre,
             bool wrap = false) {
    NoteSound note;
    note.release = 0.06;
    note.attack = timbre == Timbre::Bell ? 0.002 : 0.008;
    const double decay = timbre == Timbre::Bell ? 0.35 : timbre == Timbre::Pluck ? 0.22 : 0.6;
    std::vector<Partial> partials;
    switch (timbre) {
        case Timbre::Bell:  // inharmonic partials ring bright and fade fast
            partials = {{1.0, 1.0, 0}, {2.76, 0.4, 0.08}, {5.4, 0.2, 0.04}};
            break;
        case Timbre::Flute:
            partials = {{1.0, 1.0, 0}, {2.0, 0.25, 0}, {3.0, 0.08, 0}};
            break;
        case Timbre::Pluck:
            partials = {{1.0, 1.0, 0}, {2.0, 0.5, 0.05}, {3.0, 0.25, 0.03}};
            break;
        case Timbre::Bass:  // soft triangle-like: odd harmonics falling off fast
            partials = {{1.0, 1.0, 0}, {3.0, 0.11, 0}, {5.0, 0.04, 0}};
            break;
    }
    for (const Partial& p : partials) note.voices.emplace_back(hz, p);
    note.decayStep = std::exp(-1.0 / (decay * kRate));
    note.seconds = seconds;
    note.amp = amp;
    const auto length = std::size_t((seconds + note.release) * kRate);
    score.add(start, length, std::move(note), wrap);
}

// A clip's score played block after block: each block holds the sum of the sounds at its samples,
// added in the score's order (so a block is, to the bit, that stretch of the whole clip made at once).
class Playback {
  public:
    explicit Playback(const Score& score) {
        for (const Score::Layer& layer : score.layers) {
            const std::size_t end = layer.start + layer.length;
            if (end > score.frames) {  // the wrapped tail: the sound from where it crosses the end
                Sound tail = layer.sound;
                std::vector<float> unheard(score.frames - layer.start);
                tail(unheard);
                parts_.push_back({0, end - score.frames, std::move(tail)});
            }
            parts_.push_back({layer.start, std::min(end, score.frames), layer.sound});
        }
    }

    // The next block.size() samples.
    void next(std::span<float> block) {
        std::fill(block.begin(), block.end(), 0.0f);
        const std::size_t from = next_, to = next_ + block.size();
        for (Part& part : parts_) {
            const std::size_t lo = std::max(from, part.from), hi = std::min(to, part.to);
            if (lo < hi) part.sound(block.subspan(lo - from, hi - lo));
        }
        next_ = to;
    }

  private:
    struct Part {
        std::size_t from, to;  // the clip's samples [from, to) take the sound's next values
        Sound sound;
    };
    std::vector<Part> parts_;
    std::size_t next_ = 0;
};

std::size_t at(double seconds) {
    return std::size_t(seconds * kRate);
}

// How a clip is made: its length, the score of its sounds, and the peak its loudest sample is
// brought to. The length is known without making the sound.
struct Recipe {
    std::string_view name;
    std::size_t frames = 0;
    float peak = 1.0f;
    std::function<void(Score&)> compose;

    Score score() const {
        Score score{frames, {}};
        compose(score);
        return score;
    }
};

void composeClick(Score& score) {
    score.add(0, score.frames, [noise = Noise{}, low = 0.0f, i = std::size_t(0)]() mutable {
        double t = double(i++) / kRate;
        low += 0.25f * (noise.next() - low);  // softened noise: a tap, not a crack
        double body = std::sin(2.0 * kPi * 1400.0 * t) * std::exp(-t / 0.004);
        double thump = std::sin(2.0 * kPi * 380.0 * t) * std::exp(-t / 0.010);
        return float(0.35 * body + 0.3 * thump + 0.25 * low * std::exp(-t / 0.003));
    });
}

void composePickup(Score& score) {
    addNote(score, 0, 0.08, midiToHz(83), 0.6f, Timbre::Bell);        // B5
    addNote(score, at(0.08), 0.5, midiToHz(88), 0.7f, Timbre::Bell);  // E6
}

Recipe jingle(std::string_view name, std::vector<int> notes, double step, double last) {
    return {name, at(step * double(notes.size() - 1) + last + 0.4), 0.6f, [notes, step, last](Score& score) {
                for (std::size_t k = 0; k < notes.size(); ++k) {
                    bool final = k + 1 == notes.size();
                    addNote(score, at(step * double(k)), final ? last : step * 0.9, midiToHz(notes[k]), 0.5f,
                            Timbre::Pluck);
                    if (final)
                        addNote(score, at(step * double(k)), last, midiToHz(notes[k] - 12), 0.3f,
                                Timbre::Bass);
                }
            }};
}

void composeExtraTime(Score& score) {
    score.add(0, score.frames, [phase = 0.0, i = std::size_t(0)]() mutable {
        double t = double(i++) / kRate;
        double hz = 900.0 + 900.0 * (t / 0.16);  // rising sweep
        phase += 2.0 * kPi * hz / kRate;
        double env = std::min(1.0, t / 0.005) * std::min(1.0, (0.16 - t) / 0.03);
        return float(env * (std::sin(phase) + 0.2 * std::sin(2.0 * phase)));
    });
}

constexpr double kHissSeconds = 0.9;

void composeHiss(Score& score) {
    score.add(0, score.frames, [noise = Noise{}, low = 0.0f, prev = 0.0f, i = std::size_t(0)]() mutable {
        const double seconds = kHissSeconds;
        double t = double(i++) / kRate;
        // Band-limited noise whose band slides down as the pressure drops.
        float cutoff = float(0.55 - 0.35 * t / seconds);
        low += cutoff * (noise.next() - low);
        float band = low - prev;
        prev = low;
        double env = std::min(1.0, t / 0.03) * (t < 0.6 ? 1.0 : std::max(0.0, 1.0 - (t - 0.6) / 0.3));
        return float(env * (0.7 * band + 0.3 * low));
    });
}

// Every partial is a whole number of hertz, so one second holds whole cycles of all of them and
// the clip loops with no seam. 201 Hz against 200 Hz gives the hum a slow 1 Hz throb.
void composeEngine(Score& score) {
    score.add(0, score.frames, [i = std::size_t(0)]() mutable {
        const double partials[][2] = {{50, 1.0},   {100, 0.6},  {150, 0.35},
                                      {200, 0.25}, {201, 0.15}, {300, 0.1}};
        double t = double(i++) / kRate;
        double v = 0.0;
        for (const auto& p : partials) v += p[1] * std::sin(2.0 * kPi * p[0] * t);
        v *= 0.8 + 0.2 * std::sin(2.0 * kPi * 25.0 * t);  // cylinder firing
        return float(v);
    });
}

struct Note {
    int midi;
    int start;   // in eighths from the start of the tune
    int length;  // in eighths
};

// Four bars of 4/4 over C, Am, F, G; played on a loop so the last notes ring into the first.
Recipe tune(std::string_view name, double bpm, std::vector<Note> melody, std::vector<Note> bass, bool ticks) {
    const auto eighth = std::size_t(std::lround(30.0 / bpm * kRate));
    return {name, eighth * 32, 0.7f, [eighth, melody, bass, ticks](Score& score) {
                const double eighthSeconds = double(eighth) / kRate;
                for (const Note& n : melody)
                    addNote(score, eighth * n.start, eighthSeconds * n.length * 0.9, midiToHz(n.midi), 0.28f,
                            Timbre::Flute, true);
                for (const Note& n : bass)
                    addNote(score, eighth * n.start, eighthSeconds * n.length * 0.8, midiToHz(n.midi), 0.32f,
                            Timbre::Bass, true);
                if (!ticks) return;
                auto noise = std::make_shared<Noise>();  // one noise through all the ticks, in order
                for (int k = 1; k < 32; k += 2) {        // off-beat ticks
                    score.add(eighth * k, std::size_t(0.03 * kRate), [noise, i = std::size_t(0)]() mutable {
                        double t = double(i++) / kRate;
                        return float(0.06 * noise->next() * std::exp(-t / 0.006));
                    });
                }
            }};
}

// Root notes of the four bars (C3, A2, F2, G2).
constexpr int kRoots[4] = {48, 45, 41, 43};

Recipe menuMusic() {
    std::vector<Note> melody = {
        {72, 0, 2},  {76, 2, 2},  {79, 4, 2},  {76, 6, 2},   // C: C5 E5 G5 E5
        {81, 8, 2},  {79, 10, 2}, {76, 12, 4},               // Am: A5 G5 E5
        {77, 16, 2}, {81, 18, 2}, {79, 20, 2}, {77, 22, 2},  // F: F5 A5 G5 F5
        {76, 24, 2}, {74, 26, 2}, {67, 28, 2}, {71, 30, 2},  // G: E5 D5 G4 B4, back to C5
    };
    std::vector<Note> bass;
    for (int bar = 0; bar < 4; ++bar) {
        bass.push_back({kRoots[bar], bar * 8, 4});
        bass.push_back({kRoots[bar] + 7, bar * 8 + 4, 4});  // the fifth on beat three
    }
    return tune("menu_music", 100.0, melody, bass, false);
}

Recipe runMusic() {
    const int bars[4][8] = {
        {79, 76, 79, 84, 79, 76, 72, 76},  // C
        {81, 76, 81, 84, 81, 76, 72, 76},  // Am
        {77, 81, 84, 81, 77, 81, 84, 86},  // F
        {83, 79, 74, 79, 83, 86, 83, 79},  // G
    };
    std::vector<Note> melody, bass;
    for (int bar = 0; bar < 4; ++bar) {
        for (int k = 0; k < 8; ++k) {
            melody.push_back({bars[bar][k], bar * 8 + k, 1});
            bass.push_back({kRoots[bar] + (k % 2 ? 12 : 0), bar * 8 + k, 1});  // root and octave bounce
        }
    }
    return tune("run_music", 132.0, melody, bass, true);
}

void composeTaskComplete(Score& score) {
    const int notes[] = {76, 79, 84};  // E5 G5 C6, quick and bright
    for (int k = 0; k < 3; ++k)
        addNote(score, at(0.07 * k), k == 2 ? 0.45 : 0.07, midiToHz(notes[k]), k == 2 ? 0.7f : 0.5f,
                Timbre::Bell);
}

// ---- the baby's voice -----------------------------------------------------------------------------
// A small voice: the harmonics of a gliding pitch, each as loud as the vowel's formants let it be.
// The harmonics are turned from one phasor (sin and cos of k * phase by repeated rotation), so a voice
// costs one sin and one cos a sample.

struct Formant {
    double hz, bandwidth, gain;
};

constexpr int kVoiceHarmonics = 12;

// How loud each harmonic of pitch `f0` comes through the vowel (divided by its number, a voice's tilt).
void harmonicGains(double f0, const std::vector<Formant>& vowel, double (&gains)[kVoiceHarmonics]) {
    for (int k = 1; k <= kVoiceHarmonics; ++k) {
        double g = 0.0;
        for (const Formant& fm : vowel) {
            const double x = (f0 * k - fm.hz) / fm.bandwidth;
            g += fm.gain / (1.0 + x * x);
        }
        gains[k - 1] = g / k;
    }
}

// One sample of the voice whose fundamental is at the angle (c1, s1) on the unit circle.
double voiceSample(double c1, double s1, const double (&gains)[kVoiceHarmonics]) {
    double ck = c1, sk = s1, out = 0.0;
    for (int k = 0; k < kVoiceHarmonics; ++k) {
        out += gains[k] * sk;
        const double nc = ck * c1 - sk * s1;
        sk = sk * c1 + ck * s1;
        ck = nc;
    }
    return out;
}

// A vocalisation's sound: its pitch follows `contour` (hertz at evenly spaced points), with a little
// vibrato and a soft rise and fall of loudness over `length` samples. The fundamental and the vibrato
// are turning phasors (a step of a tenth of a radian or less is turned by its short series), and the
// pitch moves slowly, so the vowel's gains are worked out every 32 samples only.
struct VoiceSound {
    std::size_t length = 0;
    std::vector<double> contour;
    std::vector<Formant> vowel;
    float amp = 0;
    double vibrato = 0;
    double c = 1.0, s = 0.0;  // the fundamental
    double vStepC = 1, vStepS = 0;
    double vc = 1.0, vs = 0.0;  // the vibrato
    double eStepC = 1, eStepS = 0;
    double ec = 1.0, es = 0.0;  // the loudness arc: sin(pi u)
    double gains[kVoiceHarmonics] = {};
    std::size_t i = 0;

    float operator()() {
        const double u = double(i) / double(length);  // 0..1 through the sound
        const double pos = u * double(contour.size() - 1);
        const std::size_t j = std::min(contour.size() - 2, std::size_t(pos));
        const double f0base = contour[j] + (contour[j + 1] - contour[j]) * (pos - double(j));
        const double f0 = f0base * (1.0 + vibrato * vs);
        if (i % 32 == 0) harmonicGains(f0, vowel, gains);
        const double env = es * std::min(1.0, u * 12.0);
        const float out = float(amp * env * voiceSample(c, s, gains));
        const double nec = ec * eStepC - es * eStepS;
        es = es * eStepC + ec * eStepS;
        ec = nec;
        const double w = 2.0 * kPi * f0 / kRate, w2 = w * w;
        const double stepC = 1.0 - w2 / 2.0 * (1.0 - w2 / 12.0 * (1.0 - w2 / 30.0));
        const double stepS = w * (1.0 - w2 / 6.0 * (1.0 - w2 / 20.0 * (1.0 - w2 / 42.0)));
        const double nc = c * stepC - s * stepS;
        s = s * stepC + c * stepS;
        c = nc;
        const double nvc = vc * vStepC - vs * vStepS;
        vs = vs * vStepC + vc * vStepS;
        vc = nvc;
        if (i % 1024 == 1023) {  // keep both on the circle
            const double r = std::sqrt(c * c + s * s), rv = std::sqrt(vc * vc + vs * vs);
            c /= r, s /= r, vc /= rv, vs /= rv;
        }
        ++i;
        return out;
    }
};

// A vocalisation added to the score from `start` for `seconds`.
void addVoice(Score& score, double start, double seconds, const std::vector<double>& contour,
              const std::vector<Formant>& vowel, float amp, double vibrato = 0.02) {
    VoiceSound voice;
    voice.length = at(seconds);
    voice.contour = contour;
    voice.vowel = vowel;
    voice.amp = amp;
    voice.vibrato = vibrato;
    const double vw = 2.0 * kPi * 5.5 / kRate;
    voice.vStepC = std::cos(vw), voice.vStepS = std::sin(vw);
    const double ew = kPi / double(std::max<std::size_t>(1, voice.length));
    voice.eStepC = std::cos(ew), voice.eStepS = std::sin(ew);
    const std::size_t length = voice.length;
    score.add(at(start), length, std::move(voice));
}

const std::vector<Formant> kOo = {{350, 120, 1.0}, {900, 200, 0.35}};                     // "oo", a coo
const std::vector<Formant> kAh = {{1000, 180, 1.0}, {1900, 260, 0.5}, {3100, 400, 0.2}};  // "ah", a cry

// Two soft coos, silent at both ends so the loop has no seam.
void composeBabyHappy(Score& score) {
    addVoice(score, 0.25, 0.75, {380, 470, 520, 430}, kOo, 0.5f);
    addVoice(score, 1.55, 0.9, {420, 560, 500, 400, 360}, kOo, 0.45f);
}

// A short giggle: five quick "ha"s, higher and then falling away.
void composeBabyGiggle(Score& score) {
    const double pitch[] = {520, 600, 640, 580, 500};
    for (int k = 0; k < 5; ++k)
        addVoice(score, 0.03 + 0.15 * k, 0.1, {pitch[k], pitch[k] * 1.08, pitch[k]}, kAh,
                 k == 4 ? 0.4f : 0.55f, 0.0);
}

// Crying: two long wails with a catch of breath between them; loops with no seam.
void composeBabyCry(Score& score) {
    addVoice(score, 0.1, 1.15, {430, 540, 560, 520, 380}, kAh, 0.6f, 0.04);
    score.add(at(1.4), at(1.62) - at(1.4), [noise = Noise{}, i = std::size_t(0)]() mutable {  // the gasp
        const double u = double(i++) / double(at(0.22));
        return float(0.05 * noise.next() * std::sin(kPi * u));
    });
    addVoice(score, 1.7, 1.2, {450, 580, 600, 540, 400}, kAh, 0.6f, 0.04);
}

// Every clip, in the order names() lists them.
const std::vector<Recipe>& recipes() {
    static const std::vector<Recipe> kRecipes = {
        {"click", at(0.05), 0.45f, composeClick},
        {"pickup", at(0.75), 0.6f, composePickup},
        jingle("fail", {67, 66, 65, 64}, 0.22, 0.7),  // G4 F#4 F4 E4, sliding down
        jingle("pass", {60, 64, 67, 72}, 0.12, 0.7),  // C4 E4 G4 C5
        {"extra_time", at(0.16), 0.5f, composeExtraTime},
        {"hiss", at(kHissSeconds), 0.4f, composeHiss},
        {"engine", at(1.0), 0.5f, composeEngine},
        menuMusic(),
        runMusic(),
        {"task_complete", at(0.9), 0.6f, composeTaskComplete},
        {"baby_happy", at(3.2), 0.45f, composeBabyHappy},
        {"baby_giggle", at(0.9), 0.5f, composeBabyGiggle},
        {"baby_cry", at(3.0), 0.5f, composeBabyCry},
    };
    return kRecipes;
}

const Recipe* findRecipe(std::string_view name) {
    for (const Recipe& r : recipes())
        if (r.name == name) return &r;
    return nullptr;
}

// The loudest of `samples` and those before (`top`), as a magnitude.
float loudest(std::span<const float> samples, float top = 0.0f) {
    for (float s : samples) top = std::max(top, std::abs(s));
    return top;
}

// What brings a clip whose loudest sample is `top` to its peak (1 when silent).
float loudness(const Recipe& recipe, float top) {
    return top > 0.0f ? recipe.peak / top : 1.0f;
}

constexpr std::size_t kBlock = 4096;

// A synthesised clip's samples, made as they are read, a block at a time: once through to find the
// loudest sample, then again for the samples themselves, so no more than a block of the clip is
// ever held before it is 16-bit.
class SynthClipSamples : public ClipSamples {
  public:
    explicit SynthClipSamples(const Recipe& recipe) : ClipSamples(kRate, 1, recipe.frames), recipe_(recipe) {}

    void read(std::span<int16_t> out) override {
        if (!playback_) start();
        for (int16_t& v : out) {
            if (at_ == block_.size()) nextBlock();
            v = pcm16(block_[at_++] * scale_);
        }
    }

  private:
    void start() {
        Playback once(recipe_.score());
        float top = 0.0f;
        block_.resize(std::min(kBlock, frames()));
        for (std::size_t done = 0; done < frames(); done += block_.size()) {
            std::span<float> block(block_.data(), std::min(block_.size(), frames() - done));
            once.next(block);
            top = loudest(block, top);
        }
        scale_ = loudness(recipe_, top);
        playback_.emplace(recipe_.score());
        at_ = block_.size();
    }
    void nextBlock() {
        block_.resize(std::min(kBlock, frames() - made_));
        playback_->next(block_);
        made_ += block_.size();
        at_ = 0;
    }

    const Recipe& recipe_;
    std::optional<Playback> playback_;
    std::vector<float> block_;
    std::size_t at_ = 0, made_ = 0;
    float scale_ = 1.0f;
};

}  // namespace

const std::vector<std::string_view>& ClipSynth::names() {
    static const std::vector<std::string_view> kNames = [] {
        std::vector<std::string_view> names;
        for (const Recipe& r : recipes()) names.push_back(r.name);
        return names;
    }();
    return kNames;
}

std::optional<AudioClip> ClipSynth::make(std::string_view name) {
    const Recipe* recipe = findRecipe(name);
    if (!recipe) return std::nullopt;
    std::vector<float> s(recipe->frames);
    Playback(recipe->score()).next(s);
    const float scale = loudness(*recipe, loudest(s));
    for (float& v : s) v *= scale;
    return AudioClip{std::string(name), kRate, 1, std::move(s)};
}

std::unique_ptr<ClipSamples> ClipSynth::samples(std::string_view name) {
    const Recipe* recipe = findRecipe(name);
    if (!recipe) return nullptr;
    return std::make_unique<SynthClipSamples>(*recipe);
}

}  // namespace binrun
