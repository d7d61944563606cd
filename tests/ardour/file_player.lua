ardour {
	["type"] = "dsp",
	name = "Roz File Player",
	category = "Utility",
	license = "GPL-3.0",
	author = "DEZ ROZ v2 tests",
	description = [[Plays two channels held in its shared memory, sample k at transport position k.
Shared memory: int 0 holds the length n per channel; floats from 1 hold channel 1, then channel 2.]]
}

function dsp_ioconfig ()
	return { { audio_in = 2, audio_out = 2 } }
end

function dsp_run (ins, outs, n_samples)
	local shm = self:shmem ()
	local length = shm:to_int (0):array ()[1]
	local samples = shm:to_float (1):array ()
	local rolling = Session:transport_rolling ()
	local position = Session:transport_sample ()

	for c = 1, 2 do
		local out = outs[c]:array ()
		local base = (c - 1) * length + position
		for i = 1, n_samples do
			local k = position + i - 1
			if rolling and k >= 0 and k < length then
				out[i] = samples[base + i]
			else
				out[i] = 0
			end
		end
	end
end
