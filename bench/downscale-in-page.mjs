// The downscaling figures, measured in a page (Chromium or the application's web view): fitImage
// of one large JPEG beside a bare decode, draw and encode at the same size, alternating run by run.
// It goes into the page as its source text, so it reads nothing but its arguments (`images` is
// the module research/images.ts, `bytes` the JPEG file).
export async function measureDownscale(images, bytes, runs) {
  // Every call gets a copy of its own (a comment segment after the start marker), so that no
  // engine answers from the picture it decoded for an earlier call.
  const copy = (n) => {
    const note = new TextEncoder().encode(`run ${n}`);
    const out = new Uint8Array(bytes.length + note.length + 4);
    out.set(bytes.subarray(0, 2));
    out.set([0xff, 0xfe, 0, note.length + 2], 2);
    out.set(note, 6);
    out.set(bytes.subarray(2), note.length + 6);
    return images.toDataUrl(out, 'image/jpeg');
  };
  const time = async (work) => {
    const start = performance.now();
    await work();
    return performance.now() - start;
  };
  const fit = [];
  const bare = [];
  for (let i = 0; i < runs; i += 1) {
    const [fitted, drawn] = [copy(2 * i), copy(2 * i + 1)];
    fit.push(await time(() => images.fitImage(fitted, 'image/jpeg')));
    bare.push(await time(async () => {
      const image = await images.loadImage(drawn);
      const scale = images.MAX_IMAGE_SIDE / Math.max(image.naturalWidth, image.naturalHeight);
      const canvas = document.createElement('canvas');
      canvas.width = Math.round(image.naturalWidth * scale);
      canvas.height = Math.round(image.naturalHeight * scale);
      canvas.getContext('2d').drawImage(image, 0, 0, canvas.width, canvas.height);
      canvas.toDataURL('image/jpeg', 0.9);
    }));
  }
  return { fit, bare };
}

export const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];

/** The report line of one engine's figures. */
export function downscaleLine(engine, { fit, bare }) {
  const [a, b] = [median(fit), median(bare)];
  return `downscale 6000×4000 in ${engine}: fitImage ${a.toFixed(0)} ms / bare decode-draw-encode ${b.toFixed(0)} ms (medians)` +
    ` = ${(a / b).toFixed(2)}× (aim ≤ 1.5×, fitImage ≤ 1000 ms)`;
}
