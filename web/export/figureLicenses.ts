// Figures that may not go to print as they are: no picture, a picture no longer in the image
// list, or one whose licence is still to be checked.
import type { Project } from '../document/project';
import { walkNodes } from '../document/text';
import { licenseOf } from '../research/imageLicenses';

export function figuresToCheck(project: Project): number {
  const images = new Map(project.images.map((image) => [image.id, image]));
  const ids = new Set<unknown>();
  for (const chapter of project.chapters) {
    walkNodes(chapter.content, (node) => {
      if (node.type !== 'figure') return;
      const image = images.get(String(node.attrs?.imageId ?? ''));
      if (!image || licenseOf(image).level === 'bad') ids.add(node.attrs?.id ?? node);
    });
  }
  return ids.size;
}
