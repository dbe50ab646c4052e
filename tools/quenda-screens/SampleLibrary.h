#pragma once

class AppModel;
class TestClock;

/// Fills the empty, started library of `model` with the screen catalog's sample: five decks (one without
/// notes, one without a subtitle), notes of the three kinds with formatted text, a formula, tags and a
/// paused note, reviews made twelve days before the clock's time and two made today. Everything goes
/// through the model's own operations; the clock ends four seconds after the time it had. Throws when the
/// model refuses or fails an operation.
void buildSampleLibrary(AppModel& model, TestClock& clock);
