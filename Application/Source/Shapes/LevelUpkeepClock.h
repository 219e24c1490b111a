#pragma once
// CPU time spent bringing subdivision levels back in step with their cage (a rebuild, an
// incremental update, a refresh of the level meshes), summed over the process. Benchmarks
// read it to set a command's own part beside its level refresh; nested scopes count once.

class LevelUpkeepClock {
public:
    // counts false: a scope that measures nothing (no level is involved).
    explicit LevelUpkeepClock(bool counts = true);
    ~LevelUpkeepClock();
    LevelUpkeepClock(const LevelUpkeepClock&) = delete;
    LevelUpkeepClock& operator=(const LevelUpkeepClock&) = delete;

    // Seconds of this thread's CPU time inside outermost scopes so far.
    static double total();

private:
    double started = 0.0;
    bool counted = false;
    bool outermost = false;
};
