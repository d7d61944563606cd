ardour {
	["type"] = "dsp",
	name = "Roz File Recorder",
	category = "Utility",
	license = "GPL-3.0",
	author = "DEZ ROZ v2 tests",
	description = [[Records the two channels that reach it while the transport rolls, sample at
transport position k to index k, and passes them on unchanged. Shared memory: int 0 holds the
length n per channel, int 1 counts the samples recorded; floats from 2 hold channel 1, then 2.]]
}

function dsp_ioconfig ()
	return { { audio_in = 2, audio_out = 2 } }
end

function dsp_run (ins, outs, n_samples)
	local shm = self:shmem ()
	local header = shm:to_int (0):array ()
	local length = header[1]

	if Session:transport_rolling () then
		local samples = shm:to_float (2):array ()
		local position = Session:transport_sample ()
		local recorded = 0
		for c = 1, 2 do
			local input = ins[c]:array ()
			local base = (c - 1) * length + position
			for i = 1, n_samples do
				local k = position + i - 1
				if k >= 0 and k < length then
					samples[base + i] = input[i]
					recorded = recorded + 1
				end
			end
		end
		header[2] = header[2] + recorded
	end

	for c = 1, 2 do
		if ins[c] ~= outs[c] then
			ARDOUR.DSP.copy_vector (outs[c], ins[c], n_samples)
		end
	end
end
